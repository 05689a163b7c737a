#!/usr/bin/env bash
# Peak memory of a whole extraction of a 1 GiB and an 8 GiB sparse image,
# natively and under Wine: it must not grow with the image.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-env.sh

work="$PWD/build/bench"
native="$PWD/build/native-release/bin/kelto-extract"
windows="$PWD/build/windows/bin/kelto-extract.exe"
mkdir -p "$work"
# Peak resident memory of a command in KiB, by GNU time.
peak_kib() { /usr/bin/time -f %M -o "$work/peak" "$@" && cat "$work/peak"; }

printf '\n%-28s %14s %14s\n' "peak memory, KiB" "1 GiB image" "8 GiB image"
declare -A peak
for gib in 1 8; do
  image="$work/sparse-$gib.nrg"
  rm -f "$image"
  truncate -s "${gib}G" "$image"
  # A video pack in the first block: the whole image is copied.
  printf '\x00\x00\x01\xba' | dd of="$image" conv=notrunc status=none
  peak[native-$gib]=$(peak_kib "$native" -q -f "$image" /dev/null)
  peak[windows-$gib]=$(peak_kib env "${kelto_russian_locale[@]}" wine "$windows" -q -f "$(kelto_winpath "$image")" 'Z:\dev\null')
  rm -f "$image"
done
printf '%-28s %14s %14s\n' "kelto-extract (native)" "${peak[native-1]}" "${peak[native-8]}"
printf '%-28s %14s %14s\n' "kelto-extract.exe (Wine)" "${peak[windows-1]}" "${peak[windows-8]}"
