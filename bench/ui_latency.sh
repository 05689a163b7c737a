#!/usr/bin/env bash
# The interface during copies: kelto.exe driven through its windows by
# ui_probe.exe, which prints how fast the main window answers and how long a Stop takes.
# Needs a display and is best run inside one Wine session (see run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-env.sh
source bench/cached_image.sh

rounds="${ROUNDS:-5}"
size_mib="${IMAGE_MIB:-1024}"
copy_ms="${COPY_MS:-1000}"
work="$PWD/build/bench"
image="$work/copy.nrg"
out="$work/ui.vob"

kelto_bench_image "$image" "$size_mib"
# To a new output, and over an existing one, which the job empties first.
for kind in new existing; do
  rm -f "$out"
  echo
  # Wine's notes on the drive's volume label are of no interest here.
  kelto_in_russian wine build/windows/bench/ui_probe.exe "$PWD/build/windows/bin/kelto.exe" "$image" "$out" \
    "$rounds" "$copy_ms" "$kind" 2> >(grep -v 'FS volume label' >&2)
done
rm -f "$out"
