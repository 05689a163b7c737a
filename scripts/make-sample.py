#!/usr/bin/env python3
"""Writes a small disc image to try an extraction with: make-sample.py IMAGE.

The image begins with blocks of disc bookkeeping (no pack start code at a
block start), then a short MPEG-2 program stream of 2048-byte packs that
hold padding packets, then a few bytes of trailing image data. Extracting it
gives everything from the first pack to the end of the image.
"""
import struct
import sys

BLOCK = 2048
LEADING_BLOCKS = 24
PACKS = 200
TRAILER = b"KELTO-SAMPLE-TRAILER".ljust(100, b"\0")


def pack_header(scr_base):
    # MPEG-2 pack header: start code, SCR with its marker bits, mux rate, no stuffing.
    scr_ext = 0
    b = bytearray(10)
    b[0] = 0x44 | ((scr_base >> 27) & 0x38) | ((scr_base >> 28) & 0x03)
    b[1] = (scr_base >> 20) & 0xFF
    b[2] = 0x04 | ((scr_base >> 12) & 0xF8) | ((scr_base >> 13) & 0x03)
    b[3] = (scr_base >> 5) & 0xFF
    b[4] = 0x04 | ((scr_base << 3) & 0xF8) | ((scr_ext >> 7) & 0x03)
    b[5] = ((scr_ext << 1) & 0xFE) | 0x01
    mux_rate = 25200  # in units of 50 bytes per second, as DVDs use
    b[6] = (mux_rate >> 14) & 0xFF
    b[7] = (mux_rate >> 6) & 0xFF
    b[8] = ((mux_rate << 2) & 0xFC) | 0x03
    b[9] = 0xF8  # reserved bits, zero stuffing bytes
    return b"\x00\x00\x01\xBA" + bytes(b)


def padding_pack(index):
    header = pack_header(index * 585)
    body_length = BLOCK - len(header) - 6
    padding = b"\x00\x00\x01\xBE" + struct.pack(">H", body_length) + b"\xFF" * body_length
    return header + padding


def leading_block(index):
    text = ("disc bookkeeping block %d" % index).encode("ascii")
    return (b"\x01" + text).ljust(BLOCK, b"\0")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-sample.py IMAGE")
    with open(sys.argv[1], "wb") as image:
        for i in range(LEADING_BLOCKS):
            image.write(leading_block(i))
        for i in range(PACKS):
            image.write(padding_pack(i))
        image.write(TRAILER)
    size = (LEADING_BLOCKS + PACKS) * BLOCK + len(TRAILER)
    print("%s: %d bytes; the video begins at block %d (offset %d)"
          % (sys.argv[1], size, LEADING_BLOCKS, LEADING_BLOCKS * BLOCK))


if __name__ == "__main__":
    main()
