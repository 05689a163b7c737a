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

# kelto_bench_recordings_image PACKS RECORDINGS BLOCK: PACKS made into a disc
# of many recordings, as --split meets them: from BLOCK on every block is an
# MPEG-2 pack with a video packet that tells its presentation time, every
# 16th a NAV pack, and the clock starts again every 5,120 blocks (10 MiB), a
# recording of its own with a VOB number of its own.
kelto_bench_recordings_image() {
  local packs="$1" recordings="$2" video_block="$3"
  if [ ! -f "$recordings" ] || [ "$recordings" -ot "$packs" ]; then
    echo "bench: writing ${recordings##*/}, a recording every 10 MiB from block $video_block on"
    python3 - "$packs" "$recordings" "$video_block" <<'PY'
import struct, sys
source, target, first = sys.argv[1], sys.argv[2], int(sys.argv[3])
BLOCK, PIECE, PER_RECORDING = 2048, 1 << 20, 5120

def pack_header(clock):
    return bytes([0, 0, 1, 0xBA, 0x44 | ((clock >> 27) & 0x38) | ((clock >> 28) & 3), (clock >> 20) & 0xFF,
                  ((clock >> 12) & 0xF8) | 4 | ((clock >> 13) & 3), (clock >> 5) & 0xFF, ((clock << 3) & 0xF8) | 4,
                  1, 1, 0x89, 0xC3, 0xF8])

def video_packet(pts):
    return bytes([0, 0, 1, 0xE0, 0x07, 0xEC, 0x81, 0x80, 5, 0x21 | ((pts >> 29) & 0x0E), (pts >> 22) & 0xFF,
                  ((pts >> 14) & 0xFE) | 1, (pts >> 7) & 0xFF, ((pts << 1) & 0xFE) | 1])

def nav(block, vob, lbn):
    block[0x0E:0x14] = b"\x00\x00\x01\xbb\x00\x12"
    block[0x26:0x2D] = b"\x00\x00\x01\xbf\x03\xd4\x00"
    block[0x2D:0x31] = struct.pack(">I", lbn)
    block[0x8D:0x8F] = b"\x00\x00"
    block[0x400:0x407] = b"\x00\x00\x01\xbf\x03\xfa\x01"
    block[0x40B:0x40F] = struct.pack(">I", lbn)
    block[0x41F:0x423] = struct.pack(">HBB", vob, 0, 1)

with open(source, "rb") as src, open(target, "wb") as out:
    at = 0
    while True:
        piece = bytearray(src.read(PIECE))
        if not piece:
            break
        for offset in range(0, len(piece), BLOCK):
            n = (at + offset) // BLOCK - first
            if n < 0:
                continue
            block = bytearray(piece[offset:offset + BLOCK])
            within = n % PER_RECORDING
            block[0:14] = pack_header(within * 300)
            if within % 16 == 0:
                nav(block, n // PER_RECORDING + 1, within)
            else:
                block[14:28] = video_packet(within * 300 + 36000)
            piece[offset:offset + BLOCK] = block
        out.write(piece)
        at += len(piece)
PY
  fi
  cat "$recordings" > /dev/null
}
