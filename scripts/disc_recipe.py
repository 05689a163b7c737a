"""The steps that make a camcorder-like DVD image, shared by make-sample.py
and the command-line tests' discs (tests/cli/discs.py).

Each step gives the same bytes from the same input: ffmpeg encodes with one
thread and bit-exact flags, every authored file gets one date, and the
blocks between the image's files, which genisoimage fills from its heap,
are zeroed. Only the volume's dates in the image differ from run to run.
"""
import os
import re
import shutil
import struct
import subprocess

BLOCK = 2048
FILE_DATE = 946684800  # 2000-01-01, for every file on the disc

# What ffmpeg needs to give the same bytes each time.
BITEXACT = ["-threads", "1", "-fflags", "+bitexact", "-flags", "+bitexact", "-map_metadata", "-1"]


class ToolFailed(Exception):
    """A tool exited with an error; the text says which, and what it printed."""


def run(args, **kwargs):
    """Runs a tool and returns what it printed (both streams, as text)."""
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **kwargs)
    if result.returncode != 0:
        raise ToolFailed("%s failed:\n%s" % (args[0], result.stdout.decode(errors="replace")))
    return result.stdout.decode(errors="replace")


def encode(path, picture, sound, options=()):
    """Encodes lavfi's `picture` and `sound` as PAL DVD MPEG-2 with AC-3 at
    48 kHz, as the camcorders sold here record. `options` come after
    -target pal-dvd and so override it (-aspect, -s, -ac, -f, -t)."""
    run(["ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error",
         "-f", "lavfi", "-i", picture, "-f", "lavfi", "-i", sound,
         "-target", "pal-dvd", *options, *BITEXACT, "-y", path])


def dvdauthor(args, cwd=None):
    return run(["dvdauthor", *args], env=dict(os.environ, VIDEO_FORMAT="PAL"), cwd=cwd)


def date_files(folder):
    """Gives every file and folder under `folder`, and itself, FILE_DATE."""
    for parent, _, names in os.walk(folder):
        for name in names + ["."]:
            os.utime(os.path.join(parent, name), (FILE_DATE, FILE_DATE))


def make_iso(disc, iso, volume):
    """The UDF/ISO image of the authored folder `disc` (which holds VIDEO_TS)."""
    run(["genisoimage", "-quiet", "-dvd-video", "-udf", "-V", volume, "-o", iso, disc])


def disc_files(iso):
    """The image's files as its file system lists them: {NAME: (first block, size)}."""
    # isoinfo -l gives "SIZE DATE [ EXTENT 00]  NAME;1" for each file.
    listing = run(["isoinfo", "-i", iso, "-l"])
    files = {}
    for size, block, name in re.findall(r"(\d+) \w+ +\d+ \d+ \[\s*(\d+)\s+\d+\]\s+(\S+);1", listing):
        files[name] = (int(block), int(size))
    return files


def zero_filler(iso, files):
    """Zeroes the blocks between the first file and the last that no file holds."""
    used = set()
    for block, size in files.values():
        used.update(range(block, block + (size + BLOCK - 1) // BLOCK))
    with open(iso, "r+b") as f:
        for block in range(min(used), max(used)):
            if block not in used:
                f.seek(block * BLOCK)
                f.write(bytes(BLOCK))


def nero_footer(image_size):
    """What follows the disc's data in an .nrg image: chunks, each a
    four-letter name and a big-endian length, then "NER5" and where the first
    chunk begins (`image_size`, the data's length)."""
    chunks = (b"SINF" + struct.pack(">II", 4, 1)  # one track in the session
              + b"MTYP" + struct.pack(">II", 4, 1)  # a DVD
              + b"END!" + struct.pack(">I", 0))
    return chunks + b"NER5" + struct.pack(">Q", image_size)


def write_nrg(data_path, image):
    """Writes `image`: the bytes of `data_path` and a Nero-style footer after them."""
    size = os.path.getsize(data_path)
    with open(image, "wb") as out, open(data_path, "rb") as data:
        shutil.copyfileobj(data, out)
        out.write(nero_footer(size))
