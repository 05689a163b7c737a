# Sourced: the benchmarks' large image, made once and read into the page cache.
# kelto_bench_image PATH MIB: varied bytes, the first block a video pack, so
# that an extraction copies the whole image.
kelto_bench_image() {
  local image="$1" size_mib="$2"
  mkdir -p "$(dirname "$image")"
  if [ ! -f "$image" ] || [ "$(stat -c %s "$image")" -ne $((size_mib * 1048576)) ]; then
    echo "bench: writing a ${size_mib} MiB image"
    head -c $((size_mib * 1048576)) /dev/urandom > "$image"
    printf '\x00\x00\x01\xba' | dd of="$image" conv=notrunc status=none
  fi
  cat "$image" > /dev/null
}
