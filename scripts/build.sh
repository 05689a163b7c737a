#!/usr/bin/env bash
# Configures and builds one flavour: the one place where that is done, for
# the Makefile and every script.
#
#   build.sh PRESET [--dir FOLDER] [--keep-configuration] [-DNAME=VALUE...] [-- BUILD-ARGS...]
#
# PRESET is one of CMakePresets.json (native, native-release, windows).
# --dir builds it in FOLDER instead of the preset's own folder; with
# --keep-configuration a folder that is configured already is only built,
# so that a build that is up to date is only read. -D settings go to the
# configure step, what follows -- to `cmake --build` (--target NAME).
set -euo pipefail
cd "$(dirname "$0")/.."

preset="$1"
shift
folder=""
keep=0
settings=()
while [ "$#" -gt 0 ]; do
  case "$1" in
  --dir) folder="$2"; shift 2 ;;
  --keep-configuration) keep=1; shift ;;
  -D*) settings+=("$1"); shift ;;
  --) shift; break ;;
  *) echo "build: unknown argument '$1'" >&2; exit 2 ;;
  esac
done

place=()
built=(--preset "$preset")
configured="build/$preset/build.ninja"
if [ -n "$folder" ]; then
  place=(-B "$folder")
  built=("$folder")
  configured="$folder/build.ninja"
fi
if [ "$keep" -eq 0 ] || [ ! -f "$configured" ]; then
  cmake --preset "$preset" "${place[@]}" "${settings[@]}" >/dev/null
fi
cmake --build "${built[@]}" "$@"
