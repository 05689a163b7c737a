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
import shutil
import sys
import tempfile

from disc_recipe import BLOCK, ToolFailed, date_files, disc_files, dvdauthor, encode, make_iso, write_nrg, \
    zero_filler

TOOLS = ["ffmpeg", "dvdauthor", "genisoimage", "isoinfo"]

# The picture and the tone of each title set.
TITLE_SOURCES = [("testsrc2", 440), ("smptebars", 660)]


def encode_title(title, seconds, number=0):
    picture, tone = TITLE_SOURCES[number]
    encode(title, "%s=size=720x576:rate=25:duration=%d" % (picture, seconds),
           "sine=frequency=%d:sample_rate=48000:duration=%d" % (tone, seconds), ["-aspect", "4:3"])


def author(titles, disc):
    if len(titles) == 1:
        dvdauthor(["-o", disc, "-t", titles[0]])
    else:
        # One title set for each title, as a disc recorded in several sittings.
        control = os.path.join(os.path.dirname(disc), "dvd.xml")
        with open(control, "w") as xml:
            xml.write("<dvdauthor><vmgm/>")
            for title in titles:
                xml.write('<titleset><titles><pgc><vob file="%s"/></pgc></titles></titleset>' % title)
            xml.write("</dvdauthor>")
        dvdauthor(["-o", disc, "-x", control])
    dvdauthor(["-o", disc, "-T"])
    date_files(disc)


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
    try:
        block, video_size = make(image, seconds, options, folder)
    except ToolFailed as failure:
        sys.exit("make-sample: %s" % failure)
    print("%s: %d bytes, %d s of video (%d bytes) from block %d (offset %d) on"
          % (image, os.path.getsize(image), seconds, video_size, block, block * BLOCK))


def make(image, seconds, options, folder):
    """Writes the image; returns where its VTS_01_1.VOB begins (a block) and that file's size."""
    with tempfile.TemporaryDirectory(dir=folder) as work:
        titles = [os.path.join(work, "title%d.mpg" % n) for n in range(options.title_sets)]
        disc = os.path.join(work, "disc")
        iso = os.path.join(work, "disc.iso")
        for number, title in enumerate(titles):
            encode_title(title, seconds, number)
        author(titles, disc)
        make_iso(disc, iso, "KELTO_SAMPLE")
        files = disc_files(iso)
        if "VTS_01_1.VOB" not in files:
            sys.exit("make-sample: VTS_01_1.VOB is not in the image")
        zero_filler(iso, files)
        write_nrg(iso, image)
        if options.vob_folder:
            os.makedirs(options.vob_folder, exist_ok=True)
            authored = os.path.join(disc, "VIDEO_TS")
            for name in sorted(os.listdir(authored)):
                if name.endswith(".VOB"):
                    shutil.copy2(os.path.join(authored, name), options.vob_folder)
        return files["VTS_01_1.VOB"]


if __name__ == "__main__":
    main()
