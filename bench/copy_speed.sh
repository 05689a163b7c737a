#!/usr/bin/env bash
# Copy speed of one page-cached image, its video from block 77 on, to an
# output in memory: kelto-extract natively and under Wine, each against a
# plain loop of the same platform that finds the same block and then reads
# and writes 1 MiB pieces (bench/plain_copy.cpp, the machine's copy limit),
# and dd. Prints the median of several rounds, taken in turn, and ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine-env.sh
source bench/cached_image.sh

rounds="${ROUNDS:-5}"
size_mib="${IMAGE_MIB:-1024}"
work="$PWD/build/bench"
native="$PWD/build/native-release/bin/kelto-extract"
windows="$PWD/build/windows/bin/kelto-extract.exe"
plain_native="$PWD/build/native-release/bench/plain_copy"
plain_windows="$PWD/build/windows/bench/plain_copy.exe"
mkdir -p "$work"
image="$work/copy-late.nrg"
video_block=77
# In memory, so that the figures are the programs' and not the disk's.
memory="$work"
[ -d /dev/shm ] && [ -w /dev/shm ] && memory=/dev/shm
out="$memory/kelto-bench-copy.vob"
tiny="$work/one-block.nrg"
video_at=$((video_block * 2048))

kelto_bench_image "$image" "$size_mib" "$video_block"
# The same, every block from the video on a pack: what --video-only writes in full.
packs="$work/copy-packs.nrg"
kelto_bench_packs_image "$image" "$packs" "$video_block"
# The same again as a disc of many recordings, for --split against --video-only.
recordings="$work/copy-recordings.nrg"
kelto_bench_recordings_image "$packs" "$recordings" "$video_block"
split_folder="$memory/kelto-bench-split"
# The video's one block: a Wine run of it is little more than Wine's start and end.
dd if="$image" of="$tiny" bs=2048 skip="$video_block" count=1 status=none

wine_run() { kelto_in_russian wine "$@"; }
run_native()        { "$native" -q -f "$image" "$out"; }
run_plain_native()  { "$plain_native" "$image" "$out"; }
run_windows()       { wine_run "$windows" -q -f "$(kelto_winpath "$image")" "$(kelto_winpath "$out")"; }
run_plain_windows() { wine_run "$plain_windows" "$(kelto_winpath "$image")" "$(kelto_winpath "$out")"; }
run_video_only()            { "$native" -q -f --video-only "$packs" "$out"; }
run_plain_packs()           { "$plain_native" "$packs" "$out"; }
run_windows_video_only()    { wine_run "$windows" -q -f --video-only "$(kelto_winpath "$packs")" "$(kelto_winpath "$out")"; }
run_plain_windows_packs()   { wine_run "$plain_windows" "$(kelto_winpath "$packs")" "$(kelto_winpath "$out")"; }
run_split()                 { "$native" -q --split "$recordings" "$split_folder/video.vob"; }
run_recordings_video_only() { "$native" -q -f --video-only "$recordings" "$out"; }
run_windows_split()         { wine_run "$windows" -q --split "$(kelto_winpath "$recordings")" "$(kelto_winpath "$split_folder/video.vob")"; }
run_windows_recordings_video_only() { wine_run "$windows" -q -f --video-only "$(kelto_winpath "$recordings")" "$(kelto_winpath "$out")"; }
run_dd2048()        { dd if="$image" of="$out" bs=2048 status=none; }
run_dd1m()          { dd if="$image" of="$out" bs=1M status=none; }
run_startup()       { wine_run "$windows" -q -f "$(kelto_winpath "$tiny")" "$(kelto_winpath "$out")"; }
run_plain_startup() { wine_run "$plain_windows" "$(kelto_winpath "$tiny")" "$(kelto_winpath "$out")"; }

# What each must have written: the video, or for dd the whole image.
check() {
  case "$1" in
  dd*) cmp -s "$image" "$out" ;;
  *startup) cmp -s "$tiny" "$out" ;;
  *split) [ "$(ls "$split_folder" | wc -l)" -eq $(((size_mib * 512 - video_block + 5119) / 5120)) ] &&
           ls "$split_folder"/video-*.vob | sort -V | xargs cat | cmp -s -i "$video_at:0" "$recordings" - ;;
  *recordings_video_only) cmp -s -i "$video_at:0" "$recordings" "$out" ;;
  *video_only | *packs) cmp -s -i "$video_at:0" "$packs" "$out" && [ "$(stat -c %s "$out")" -eq $((size_mib * 1048576 - video_at)) ] ;;
  *) cmp -s -i "$video_at:0" "$image" "$out" && [ "$(stat -c %s "$out")" -eq $((size_mib * 1048576 - video_at)) ] ;;
  esac
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }

declare -A times
tools=(native plain_native windows plain_windows dd2048 dd1m startup plain_startup
  video_only plain_packs windows_video_only plain_windows_packs
  split recordings_video_only windows_split windows_recordings_video_only)
for ((r = 1; r <= rounds; r++)); do
  for t in "${tools[@]}"; do
    rm -rf "$out" "$split_folder"
    mkdir "$split_folder"
    start=$(date +%s%N)
    "run_$t"
    end=$(date +%s%N)
    check "$t" || { echo "bench: $t produced a different output" >&2; exit 1; }
    times[$t]+="$((end - start)) "
  done
done
rm -rf "$out" "$tiny" "$split_folder"

med() { echo ${times[$1]} | tr ' ' '\n' | median; }
row() {  # name, median ns, the yardstick's median ns, its name
  awk -v n="$1" -v m="$2" -v s="$size_mib" -v y="$3" -v d="$(med dd1m)" -v yn="$4" \
    'BEGIN {printf "%-34s %8.3f %7.0f %6.2f %-19s %6.2f\n", n, m / 1e9, s / (m / 1e9), m / y, "x " yn, m / d}'
}
printf '\n%-34s %8s %7s %-26s %6s\n' "copy of ${size_mib} MiB, ${rounds} rounds" "median s" "MiB/s" "against" "dd 1M"
row "kelto-extract (native)" "$(med native)" "$(med plain_native)" "plain loop"
row "plain loop, 1 MiB (native)" "$(med plain_native)" "$(med plain_native)" "plain loop"
row "kelto-extract.exe (Wine)" "$(med windows)" "$(med plain_windows)" "plain loop (Wine)"
row "plain loop, 1 MiB (Wine)" "$(med plain_windows)" "$(med plain_windows)" "plain loop (Wine)"
row "  kelto-extract.exe less start-up" "$(($(med windows) - $(med startup)))" \
  "$(($(med plain_windows) - $(med plain_startup)))" "the same"
row "--video-only, every block a pack" "$(med video_only)" "$(med plain_packs)" "plain loop"
row "--video-only under Wine" "$(med windows_video_only)" "$(med plain_windows_packs)" "plain loop (Wine)"
row "--split, a recording every 10 MiB" "$(med split)" "$(med recordings_video_only)" "--video-only"
row "--split under Wine" "$(med windows_split)" "$(med windows_recordings_video_only)" "--video-only (Wine)"
row "dd bs=2048" "$(med dd2048)" "$(med dd1m)" "dd bs=1M"
row "dd bs=1M" "$(med dd1m)" "$(med dd1m)" "dd bs=1M"
awk -v m="$(med startup)" -v p="$(med plain_startup)" \
  'BEGIN {printf "Wine start-up and exit (a 1-block image): kelto-extract.exe %.3f s, the plain loop %.3f s\n", m / 1e9, p / 1e9}'
