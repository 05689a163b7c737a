# Sourced: the benchmarks' large image, made once and read into the page cache.
# kelto_bench_image PATH MIB: varied bytes, its video from block 77 on (the
# first 77 blocks begin with FF, so none is taken for the video's start):
# an extraction copies all but the first 154 KiB.
KELTO_BENCH_VIDEO_BLOCK=77
kelto_bench_image() {
  local image="$1" size_mib="$2" block
  mkdir -p "$(dirname "$image")"
  if [ ! -f "$image" ] || [ "$(stat -c %s "$image")" -ne $((size_mib * 1048576)) ] ||
     [ "$(od -An -tx1 -j $((KELTO_BENCH_VIDEO_BLOCK * 2048)) -N4 "$image" | tr -d ' ')" != 000001ba ]; then
    echo "bench: writing a ${size_mib} MiB image"
    head -c $((size_mib * 1048576)) /dev/urandom > "$image"
    for ((block = 0; block < KELTO_BENCH_VIDEO_BLOCK; block++)); do
      printf '\xff' | dd of="$image" bs=2048 seek="$block" conv=notrunc status=none
    done
    printf '\x00\x00\x01\xba' | dd of="$image" bs=2048 seek="$KELTO_BENCH_VIDEO_BLOCK" conv=notrunc status=none
  fi
  cat "$image" > /dev/null
}
