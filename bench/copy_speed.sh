#!/usr/bin/env bash
# Copy speed of one page-cached image: kelto-extract natively and under Wine,
# against dd with the same 2048-byte pattern and with 1 MiB blocks.
# Prints the median of several rounds and the ratios to dd bs=2048.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-env.sh
source bench/cached_image.sh

rounds="${ROUNDS:-5}"
size_mib="${IMAGE_MIB:-1024}"
work="$PWD/build/bench"
native="$PWD/build/native-release/bin/kelto-extract"
windows="$PWD/build/windows/bin/kelto-extract.exe"
mkdir -p "$work"
image="$work/copy.nrg"
out="$work/copy.vob"
tiny="$work/one-block.nrg"

kelto_bench_image "$image" "$size_mib"
# One marker block: a Wine run of it is little more than Wine's start and end.
head -c 2048 "$image" > "$tiny"

run_native()   { "$native" -q "$image" "$out"; }
run_windows()  { kelto_in_russian wine "$windows" -q "$(kelto_winpath "$image")" "$(kelto_winpath "$out")"; }
run_dd2048()   { dd if="$image" of="$out" bs=2048 status=none; }
run_dd1m()     { dd if="$image" of="$out" bs=1M status=none; }
run_startup()  { kelto_in_russian wine "$windows" -q "$(kelto_winpath "$tiny")" "$(kelto_winpath "$out")"; }

# Whole nanoseconds throughout.
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }

declare -A times
tools=(native windows dd2048 dd1m startup)
for ((r = 1; r <= rounds; r++)); do
  for t in "${tools[@]}"; do
    rm -f "$out"
    sync
    start=$(date +%s%N)
    "run_$t"
    end=$(date +%s%N)
    expected="$image"
    [ "$t" = startup ] && expected="$tiny"
    cmp -s "$expected" "$out" || { echo "bench: $t produced a different output" >&2; exit 1; }
    times[$t]+="$((end - start)) "
  done
done
rm -f "$out" "$tiny"

med() { echo ${times[$1]} | tr ' ' '\n' | median; }
base=$(med dd2048)
limit=$(med dd1m)
startup=$(med startup)
row() {  # name, median ns
  awk -v n="$1" -v m="$2" -v s="$size_mib" -v b="$base" -v l="$limit" \
    'BEGIN {printf "%-36s %9.3f %8.0f %9.2f %8.2f\n", n, m / 1e9, s / (m / 1e9), m / b, m / l}'
}
printf '\n%-36s %9s %8s %9s %8s\n' "copy of ${size_mib} MiB, ${rounds} rounds" "median s" "MiB/s" "vs dd2048" "vs dd1M"
row "kelto-extract (native)" "$(med native)"
row "kelto-extract.exe (Wine)" "$(med windows)"
row "  the same less Wine's start-up" "$(($(med windows) - startup))"
row "dd bs=2048" "$base"
row "dd bs=1M" "$limit"
awk -v m="$startup" 'BEGIN {printf "Wine start-up and exit (a 1-block image): %.3f s\n", m / 1e9}'
