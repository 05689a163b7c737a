#!/usr/bin/env python3
"""Writes a disc image as a camcorder's DVD gives it:

    make-sample.py IMAGE [SECONDS] [--title-sets N] [--vob-folder FOLDER]

A few seconds of generated picture and sound (a test pattern and a 440 Hz
tone, 4 seconds unless told) are encoded as DVD MPEG-2 with ffmpeg, authored
to VIDEO_TS with dvdauthor and made into a UDF/ISO image with genisoimage;
a Nero-style footer follows, as an .nrg image ends. The title's video,
VTS_01_1.VOB, lies in the image as one run of blocks: extracting the image
gives that file and whatever the image holds after it. With --title-sets 2
the disc has a second title set, another picture and tone, whose VTS_02_1.VOB
follows the first title set's IFO and BUP files. --vob-folder keeps the
authored VOB files there, as the disc holds them.

The picture and sound are the same bytes each time (one thread, bit-exact
flags, files dated alike), and so is everything from the video on. The
blocks between the files, which genisoimage fills from its heap, are zeroed;
the image's volume dates are the time it was made, which genisoimage has no
way to fix.
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

BLOCK = 2048
FILE_DATE = 946684800  # 2000-01-01, for every file on the disc
TOOLS = ["ffmpeg", "dvdauthor", "genisoimage", "isoinfo"]


def run(args, **kwargs):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **kwargs)
    if result.returncode != 0:
        sys.exit("make-sample: %s failed:\n%s" % (args[0], result.stdout.decode(errors="replace")))
    return result.stdout.decode(errors="replace")


# The picture and the tone of each title set.
TITLE_SOURCES = [("testsrc2", 440), ("smptebars", 660)]


def encode(title, seconds, number=0):
    # PAL, as the camcorders sold here record; AC-3 sound at 48 kHz.
    picture, tone = TITLE_SOURCES[number]
    run(["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error",
         "-f", "lavfi", "-i", "%s=size=720x576:rate=25:duration=%d" % (picture, seconds),
         "-f", "lavfi", "-i", "sine=frequency=%d:sample_rate=48000:duration=%d" % (tone, seconds),
         "-target", "pal-dvd", "-aspect", "4:3", "-threads", "1",
         "-fflags", "+bitexact", "-flags", "+bitexact", "-map_metadata", "-1",
         "-y", title])


def author(titles, disc):
    env = dict(os.environ, VIDEO_FORMAT="PAL")
    if len(titles) == 1:
        run(["dvdauthor", "-o", disc, "-t", titles[0]], env=env)
    else:
        # One title set for each title, as a disc recorded in several sittings.
        control = os.path.join(os.path.dirname(disc), "dvd.xml")
        with open(control, "w") as xml:
            xml.write("<dvdauthor><vmgm/>")
            for title in titles:
                xml.write('<titleset><titles><pgc><vob file="%s"/></pgc></titles></titleset>' % title)
            xml.write("</dvdauthor>")
        run(["dvdauthor", "-o", disc, "-x", control], env=env)
    run(["dvdauthor", "-o", disc, "-T"], env=env)
    for folder, _, names in os.walk(disc):
        for name in names + ["."]:
            os.utime(os.path.join(folder, name), (FILE_DATE, FILE_DATE))


def nero_footer(image_size):
    # Chunks after the disc's data, each a four-letter name and a big-endian
    # length, then "NER5" and where the first chunk begins.
    chunks = (b"SINF" + struct.pack(">II", 4, 1)  # one track in the session
              + b"MTYP" + struct.pack(">II", 4, 1)  # a DVD
              + b"END!" + struct.pack(">I", 0))
    return chunks + b"NER5" + struct.pack(">Q", image_size)


def disc_files(iso):
    # The files as the file system lists them: "SIZE DATE [ EXTENT 00]  NAME;1".
    listing = run(["isoinfo", "-i", iso, "-l"])
    files = {}
    for size, block, name in re.findall(r"(\d+) \w+ +\d+ \d+ \[\s*(\d+)\s+\d+\]\s+(\S+);1", listing):
        files[name] = (int(block), int(size))
    if "VTS_01_1.VOB" not in files:
        sys.exit("make-sample: VTS_01_1.VOB is not in the image")
    return files


def zero_filler(iso, files):
    used = set()
    for block, size in files.values():
        used.update(range(block, block + (size + BLOCK - 1) // BLOCK))
    with open(iso, "r+b") as f:
        for block in range(min(used), max(used)):
            if block not in used:
                f.seek(block * BLOCK)
                f.write(bytes(BLOCK))


def main():
    parser = argparse.ArgumentParser(description="A camcorder-like DVD image.")
    parser.add_argument("image")
    parser.add_argument("seconds", nargs="?", type=int, default=4)
    parser.add_argument("--title-sets", type=int, choices=range(1, len(TITLE_SOURCES) + 1), default=1)
    parser.add_argument("--vob-folder")
    options = parser.parse_args()
    image, seconds = options.image, options.seconds
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        sys.exit("make-sample: %s missing; bash scripts/setup.sh installs them" % ", ".join(missing))

    folder = os.path.dirname(os.path.abspath(image))
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory(dir=folder) as work:
        titles = [os.path.join(work, "title%d.mpg" % n) for n in range(options.title_sets)]
        disc = os.path.join(work, "disc")
        iso = os.path.join(work, "disc.iso")
        for number, title in enumerate(titles):
            encode(title, seconds, number)
        author(titles, disc)
        run(["genisoimage", "-quiet", "-dvd-video", "-udf", "-V", "KELTO_SAMPLE", "-o", iso, disc])
        files = disc_files(iso)
        zero_filler(iso, files)
        block, video_size = files["VTS_01_1.VOB"]
        iso_size = os.path.getsize(iso)
        with open(image, "wb") as out, open(iso, "rb") as data:
            shutil.copyfileobj(data, out)
            out.write(nero_footer(iso_size))
        if options.vob_folder:
            os.makedirs(options.vob_folder, exist_ok=True)
            authored = os.path.join(disc, "VIDEO_TS")
            for name in sorted(os.listdir(authored)):
                if name.endswith(".VOB"):
                    shutil.copy2(os.path.join(authored, name), options.vob_folder)
    print("%s: %d bytes, %d s of video (%d bytes) from block %d (offset %d) on"
          % (image, os.path.getsize(image), seconds, video_size, block, block * BLOCK))


if __name__ == "__main__":
    main()
