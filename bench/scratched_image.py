#!/usr/bin/env python3
"""The scratched image of the clustered scratch figure (scratch_speed.sh):
its blocks, the faults_fs rules that make its bad blocks fail, and what a
copy of it got.

    scratched_image.py make IMAGE RULES          writes both (the same bytes every time)
    scratched_image.py layout                    BLOCKS VIDEO_BLOCK CLUSTERS CLUSTER PERIOD,
                                                 a failing read's ms, the good bytes from the video on
    scratched_image.py good IMAGE OUTPUT FROM    good bytes in OUTPUT, counted from the video on
    scratched_image.py requests EVENTS           the read requests in a faults_fs events log

The image has BLOCKS blocks of 2048 bytes of varied bytes; the video starts at
VIDEO_BLOCK (the blocks before it begin with FF, the video's first block
with a pack start code). CLUSTERS clusters of CLUSTER bad blocks lie every
PERIOD blocks from FIRST_BAD on, all in the video, and 150 good blocks end
the image. PERIOD is 80 unless SCRATCH_PERIOD says otherwise: the good
blocks between two clusters are then 128 KiB, twice ddrescue's reads of
64 KiB. Through the mirror a read that touches a bad block fails after
FAIL_SECONDS.

good: FROM is the image's block that OUTPUT's first block holds (VIDEO_BLOCK
for kelto-extract, which writes from the video on; 0 for a copy of the whole
image). A block counts when it is good in the image and equal in OUTPUT; the
blocks before the video are not counted for any copy, so the figures compare.
"""
import collections
import json
import os
import random
import sys

BLOCK = 2048
VIDEO_BLOCK = 77
CLUSTERS = 125
CLUSTER = 16
FIRST_BAD = 100
PERIOD = int(os.environ.get("SCRATCH_PERIOD") or 80)
BLOCKS = FIRST_BAD + CLUSTERS * PERIOD + 150
FAIL_SECONDS = 0.05


def bad_blocks():
    """The bad blocks' (first, end) ranges, in blocks."""
    return [(FIRST_BAD + k * PERIOD, FIRST_BAD + k * PERIOD + CLUSTER) for k in range(CLUSTERS)]


def is_bad():
    bad = [False] * BLOCKS
    for first, end in bad_blocks():
        for b in range(first, end):
            bad[b] = True
    return bad


def make(image, rules_path, name):
    assert bad_blocks()[-1][1] <= BLOCKS and bad_blocks()[0][0] > VIDEO_BLOCK
    data = bytearray(random.Random(77).randbytes(BLOCKS * BLOCK))
    for b in range(VIDEO_BLOCK):
        data[b * BLOCK] = 0xFF
    data[VIDEO_BLOCK * BLOCK:VIDEO_BLOCK * BLOCK + 4] = b"\x00\x00\x01\xba"
    with open(image, "wb") as f:
        f.write(data)
    rule = {"bad_ranges": [[first * BLOCK, end * BLOCK] for first, end in bad_blocks()],
            "fail_seconds": FAIL_SECONDS, "log_reads": True}
    with open(rules_path, "w") as f:
        json.dump({name: rule}, f)


def good(image, output, first):
    bad = is_bad()
    with open(image, "rb") as f:
        source = f.read()
    with open(output, "rb") as f:
        copied = f.read()
    count = 0
    for b in range(VIDEO_BLOCK, BLOCKS):
        at = (b - first) * BLOCK
        if not bad[b] and copied[at:at + BLOCK] == source[b * BLOCK:(b + 1) * BLOCK]:
            count += BLOCK
    return count


def sizes(counter):
    return ", ".join(f"{size} x{n}" for size, n in sorted(counter.items(), key=lambda kv: -kv[1])) or "none"


def requests(events):
    reads, failed = collections.Counter(), collections.Counter()
    with open(events) as f:
        for line in f:
            kind, offset, size, name = line.split(" ", 3)
            if kind == "read":
                reads[int(size)] += 1
            elif kind == "eio":
                failed[int(size)] += 1
    return f"{sum(reads.values())} reads ({sizes(reads)}); failed {sum(failed.values())} ({sizes(failed)})"


def main():
    command = sys.argv[1]
    if command == "make":
        image, rules_path = sys.argv[2:4]
        make(image, rules_path, image.rsplit("/", 1)[-1])
    elif command == "good":
        print(good(sys.argv[2], sys.argv[3], int(sys.argv[4])))
    elif command == "requests":
        print(requests(sys.argv[2]))
    elif command == "layout":
        good_video = sum(not b for b in is_bad()[VIDEO_BLOCK:])
        print(BLOCKS, VIDEO_BLOCK, CLUSTERS, CLUSTER, PERIOD, int(FAIL_SECONDS * 1000), good_video * BLOCK)
    else:
        sys.exit(f"scratched_image.py: unknown command {command}")


if __name__ == "__main__":
    main()
