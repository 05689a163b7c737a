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

# kelto_bench_packs_image IMAGE PACKS BLOCK: IMAGE with every block from
# BLOCK on begun with the pack start code, as a DVD's video is all packs: what
# --video-only writes in full, and so costs no less work than a plain copy.
kelto_bench_packs_image() {
  local image="$1" packs="$2" video_block="$3"
  if [ ! -f "$packs" ] || [ "$packs" -ot "$image" ]; then
    echo "bench: writing ${packs##*/}, its blocks packs from block $video_block on"
    python3 - "$image" "$packs" "$video_block" <<'PY'
import sys
source, target, first = sys.argv[1], sys.argv[2], int(sys.argv[3])
BLOCK, PIECE = 2048, 1 << 20
with open(source, "rb") as src, open(target, "wb") as out:
    at = 0
    while True:
        piece = bytearray(src.read(PIECE))
        if not piece:
            break
        for offset in range(0, len(piece), BLOCK):
            if (at + offset) // BLOCK >= first:
                piece[offset:offset + 4] = b"\x00\x00\x01\xba"
        out.write(piece)
        at += len(piece)
PY
  fi
  cat "$packs" > /dev/null
}
