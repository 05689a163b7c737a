#!/usr/bin/env bash
# The clustered scratch figure: an image with 2,000 bad blocks in 125
# clusters of 16 (bench/scratched_image.py), served through the failing FUSE
# mirror (tests/faults_fs/) so that every read request that touches a bad
# block fails with EIO after 50 ms, as a drive retrying does. In each round,
# in turn: kelto-extract --skip-bad (native, optimised), ddrescue's first
# pass (-n) and a whole ddrescue run. For each: the wall time (minimum,
# median, maximum over the rounds), the failing reads the mirror logged, and
# the good bytes the copy got; then the ratio of the medians, and the sizes
# of the read requests that reached the mirror in the first round.
# SCRATCH_ROUNDS: the rounds (3); SCRATCH_PERIOD: the blocks from one
# cluster to the next (80, see scratched_image.py).
# Expects build/native-release; `make bench` makes it. Skipped where FUSE
# cannot be had.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds="${SCRATCH_ROUNDS:-3}"
work="$PWD/build/bench"
native="$PWD/build/native-release/bin/kelto-extract"
backing="$work/scratch"
mountpoint="$work/scratch-mnt"
rules="$work/scratch-rules.json"
events="$mountpoint.faults/events/events.log"
source_image="$backing/scratched.nrg"
image="$mountpoint/scratched.nrg"
# In memory, so that the figures are the reads' and not the disk's.
memory="$work"
[ -d /dev/shm ] && [ -w /dev/shm ] && memory=/dev/shm
out="$memory/kelto-bench-scratch.out"
map="$memory/kelto-bench-scratch.map"
said="$work/scratch-said.txt"
layout() { python3 bench/scratched_image.py "$@"; }

command -v ddrescue >/dev/null || { echo "bench: no ddrescue (Debian's gddrescue; scripts/setup.sh installs it)" >&2; exit 1; }
mkdir -p "$backing"
layout make "$source_image" "$rules"
read -r blocks video_block clusters cluster period fail_ms good_there <<<"$(layout layout)"

mount_state=0
bash tests/faults_fs/faults_fs.sh setup "$mountpoint" "$backing" "$rules" >/dev/null || mount_state=$?
if [ "$mount_state" -eq 77 ]; then
  echo "clustered scratch: skipped: $(cat "$mountpoint.faults/unavailable")"
  bash tests/faults_fs/faults_fs.sh cleanup "$mountpoint"
  exit 0
fi
[ "$mount_state" -eq 0 ] || exit "$mount_state"
trap 'bash tests/faults_fs/faults_fs.sh cleanup "$mountpoint"; rm -f "$out" "$map"' EXIT
cat "$source_image" >/dev/null

# kelto-extract ends with 7 when it wrote zeros for blocks it could not read.
run_kelto() {
  local code=0
  "$native" -q -f --skip-bad "$image" "$out" 2>"$said" || code=$?
  [ "$code" -eq 7 ] || [ "$code" -eq 0 ]
}
run_rescue_first() { ddrescue -q -n -b 2048 "$image" "$out" "$map" 2>"$said"; }
run_rescue()       { ddrescue -q -b 2048 "$image" "$out" "$map" 2>"$said"; }
# The image's block that each output's first block holds.
declare -A from=([kelto]="$video_block" [rescue_first]=0 [rescue]=0)

declare -A times failed good requests
tools=(kelto rescue_first rescue)
for ((r = 1; r <= rounds; r++)); do
  for t in "${tools[@]}"; do
    rm -f "$out" "$map" "$events"
    start=$(date +%s%N)
    "run_$t" || { echo "bench: $t failed:" >&2; cat "$said" >&2; exit 1; }
    end=$(date +%s%N)
    times[$t]+="$((end - start)) "
    failed[$t]+="$(grep -c '^eio ' "$events" || true) "
    good[$t]+="$(layout good "$source_image" "$out" "${from[$t]}") "
    [ "$r" -gt 1 ] || requests[$t]=$(layout requests "$events")
  done
done

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }
med() { echo ${times[$1]} | tr ' ' '\n' | median; }
# One figure when every round gave it, else the lowest and the highest.
spread() { echo $1 | tr ' ' '\n' | sort -n | awk 'NR == 1 {lo = $1} {hi = $1} END {print (lo == hi) ? lo : lo "-" hi}'; }
row() {
  local t=$1 name=$2
  echo ${times[$t]} | tr ' ' '\n' | sort -n | awk -v n="$name" -v m="$(med "$t")" \
    -v f="$(spread "${failed[$t]}")" -v g="$(spread "${good[$t]}")" \
    'NR == 1 {lo = $1} {hi = $1} END {printf "%-26s %8.1f %8.1f %8.1f %9s %17s\n", n, lo / 1e9, m / 1e9, hi / 1e9, f, g}'
}
printf '\nclustered scratch: %s blocks, the video from block %s, %s bad in %s clusters of %s (one every %s blocks),\n' \
  "$blocks" "$video_block" $((clusters * cluster)) "$clusters" "$cluster" "$period"
printf 'a failing read %s ms; rounds: %s; good bytes from the video on, of %s there are\n' "$fail_ms" "$rounds" "$good_there"
printf '%-26s %8s %8s %8s %9s %17s\n' "" "min s" "median s" "max s" "failing" "good bytes"
row kelto "kelto-extract --skip-bad"
row rescue_first "ddrescue -n -b 2048"
row rescue "ddrescue -b 2048"
awk -v k="$(med kelto)" -v n="$(med rescue_first)" -v d="$(med rescue)" \
  'BEGIN {printf "kelto-extract against ddrescue -n, medians: %.2fx (against the whole ddrescue run %.2fx)\n", k / n, k / d}'
echo "read requests reaching the mirror in round 1 (size in bytes x count):"
echo "  kelto-extract --skip-bad: ${requests[kelto]}"
echo "  ddrescue -n:              ${requests[rescue_first]}"
echo "  ddrescue:                 ${requests[rescue]}"
