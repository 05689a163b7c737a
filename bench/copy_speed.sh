#!/usr/bin/env bash
# Copy speed of one page-cached image: kelto-extract natively and under Wine,
# against dd with the same 2048-byte pattern and with 1 MiB blocks.
# Prints the median of several rounds and the ratios to dd bs=2048.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-env.sh

rounds="${ROUNDS:-5}"
size_mib="${IMAGE_MIB:-1024}"
work="$PWD/build/bench"
native="$PWD/build/native-release/bin/kelto-extract"
windows="$PWD/build/windows/bin/kelto-extract.exe"
mkdir -p "$work"
image="$work/copy.nrg"
out="$work/copy.vob"

if [ ! -f "$image" ] || [ "$(stat -c %s "$image")" -ne $((size_mib * 1048576)) ]; then
  echo "bench: writing a ${size_mib} MiB image"
  # Varied bytes, the first block a video pack, so the whole image is copied.
  head -c $((size_mib * 1048576)) /dev/urandom > "$image"
  printf '\x00\x00\x01\xba' | dd of="$image" conv=notrunc status=none
fi
cat "$image" > /dev/null  # into the page cache

winpath() { echo "Z:${1//\//\\}"; }

run_native()   { "$native" -q "$image" "$out"; }
run_windows()  { wine "$windows" -q "$(winpath "$image")" "$(winpath "$out")"; }
run_dd2048()   { dd if="$image" of="$out" bs=2048 status=none; }
run_dd1m()     { dd if="$image" of="$out" bs=1M status=none; }

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

declare -A times
tools=(native windows dd2048 dd1m)
for ((r = 1; r <= rounds; r++)); do
  for t in "${tools[@]}"; do
    rm -f "$out"
    sync
    start=$(date +%s.%N)
    "run_$t"
    end=$(date +%s.%N)
    cmp -s "$image" "$out" || { echo "bench: $t produced a different output" >&2; exit 1; }
    times[$t]+="$(awk -v a="$start" -v b="$end" 'BEGIN {print b - a}') "
  done
done
rm -f "$out"

base=$(echo ${times[dd2048]} | tr ' ' '\n' | median)
printf '\n%-34s %10s %10s %8s\n' "copy of ${size_mib} MiB, ${rounds} rounds" "median s" "MiB/s" "vs dd2048"
for t in "${tools[@]}"; do
  m=$(echo ${times[$t]} | tr ' ' '\n' | median)
  case $t in
    native) name="kelto-extract (native)";;
    windows) name="kelto-extract.exe (Wine)";;
    dd2048) name="dd bs=2048";;
    dd1m) name="dd bs=1M";;
  esac
  LC_ALL=C awk -v n="$name" -v m="$m" -v s="$size_mib" -v b="$base" \
    'BEGIN {printf "%-34s %10.3f %10.0f %8.2f\n", n, m, s / m, m / b}'
done
