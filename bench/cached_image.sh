# Sourced: the benchmarks' large images, made once and read into the page cache.
# kelto_bench_image PATH MIB [BLOCK]: varied bytes, the video from block BLOCK
# on (0 by default); the blocks before it begin with FF, so that none of them
# is taken for the video's start.
kelto_bench_image() {
  local image="$1" size_mib="$2" video_block="${3:-0}" block
  mkdir -p "$(dirname "$image")"
  if [ ! -f "$image" ] || [ "$(stat -c %s "$image")" -ne $((size_mib * 1048576)) ] ||
     [ "$(od -An -tx1 -j $((video_block * 2048)) -N4 "$image" | tr -d ' ')" != 000001ba ]; then
    echo "bench: writing a ${size_mib} MiB image"
    head -c $((size_mib * 1048576)) /dev/urandom > "$image"
    for ((block = 0; block < video_block; block++)); do
      printf '\xff' | dd of="$image" bs=2048 seek="$block" conv=notrunc status=none
    done
    printf '\x00\x00\x01\xba' | dd of="$image" bs=2048 seek="$video_block" conv=notrunc status=none
  fi
  cat "$image" > /dev/null
}
