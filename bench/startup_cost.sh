#!/usr/bin/env bash
# What kelto.exe's DLLs loaded first at start-up cost: startup_probe.exe
# starts copies of it without them, with each alone and with all, and prints
# the time to the main window and the memory of each.
# Needs a display and is best run inside one Wine session (see run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-env.sh

rounds="${STARTUP_ROUNDS:-20}"
work="$PWD/build/bench/startup"
# The list in src/system/preloaded_libraries_win32.cpp; the probe stops
# when a name is not in kelto.exe.
names=(msimg32.dll msacm32.dll msadp32.acm)

rm -rf "$work"
mkdir -p "$work"
echo
kelto_in_russian wine build/windows/bench/startup_probe.exe "$PWD/build/windows/bin/kelto.exe" "$work" "$rounds" \
  "${names[@]}" 2> >(grep -v 'FS volume label' >&2)
rm -rf "$work"
