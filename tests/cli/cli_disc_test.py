#!/usr/bin/env python3
"""kelto-extract on DVD-Video images made by the project's own sample recipe
(scripts/make-sample.py), with one title set and with two: --video-only gives
exactly the disc's VOB files joined, which a player reads without a stray
stream; without it the output is the image from the video on, to its end.

    cli_disc_test.py PROGRAM                      the native build
    cli_disc_test.py --windows PROGRAM EMULATOR   the Windows build, under Wine
"""
import json
import os
import re
import shutil
import subprocess
import sys
import unittest

from cli_support import *

SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "make-sample.py")
SECONDS = 2


def disc_video_offset(image_path):
    """Where the disc's first VOB begins in the image, as its file system says."""
    listing = subprocess.run(["isoinfo", "-i", image_path, "-l"], check=True, capture_output=True).stdout.decode()
    extents = [int(block) for block in re.findall(r"\[\s*(\d+)\s+\d+\]\s+VTS_\d\d_\d\.VOB;1", listing)]
    return min(extents) * BLOCK


def streams(path):
    """The streams that ffprobe finds, and whatever it complains of."""
    probe = subprocess.run(["ffprobe", "-v", "error", "-of", "json", "-show_entries",
                            "stream=codec_type,codec_name,channels", path], capture_output=True, timeout=120)
    found = sorted((s.get("codec_type"), s.get("codec_name"), s.get("channels"))
                   for s in json.loads(probe.stdout)["streams"])
    return found, probe.stderr.decode(errors="replace")


class Discs(InFolder):
    prefix = "cli_disc_"

    @classmethod
    def setUpClass(cls):
        missing = [t for t in ["ffmpeg", "ffprobe", "dvdauthor", "genisoimage", "isoinfo"] if not shutil.which(t)]
        if missing:
            raise unittest.SkipTest("no " + ", ".join(missing) + " (bash scripts/setup.sh installs them)")
        cls.work = tempfile.mkdtemp(dir=os.getcwd(), prefix="cli_discs_")
        cls.discs = {}
        for sets in [1, 2]:
            image_path = os.path.join(cls.work, f"disc{sets}.nrg")
            vobs = os.path.join(cls.work, f"vobs{sets}")
            subprocess.run([sys.executable, "-B", SAMPLE, image_path, str(SECONDS), "--title-sets", str(sets),
                            "--vob-folder", vobs], check=True, capture_output=True, timeout=600)
            joined = b"".join(read_file(os.path.join(vobs, name)) for name in sorted(os.listdir(vobs)))
            cls.discs[sets] = (image_path, joined, len(os.listdir(vobs)))

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["rm", "-rf", cls.work])

    def test_video_only_gives_the_vob_files_joined(self):
        for sets, (image_path, joined, vob_count) in sorted(self.discs.items()):
            with self.subTest(title_sets=sets):
                self.assertEqual(sets, vob_count)
                video = self.path(f"video{sets}.vob")
                result = run(["--video-only", program_path(image_path), program_path(video)])
                err = messages(result.stderr)
                self.assertEqual(0, result.returncode, err)
                self.assertEqual(len(joined), os.path.getsize(video))
                self.assertEqual(joined, read_file(video), "not the disc's VOB files joined")
                # How much of the image was left out, in the final line.
                left_out = os.path.getsize(image_path) - disc_video_offset(image_path) - len(joined)
                self.assertIn("пропущено ", err)
                self.assertGreater(left_out, 0)
                # A player sees the VOBs' own streams, and none made up of the rest.
                vobs_path = self.path(f"joined{sets}.vob")
                with open(vobs_path, "wb") as out:
                    out.write(joined)
                self.assertEqual(streams(vobs_path), streams(video))
                self.assertEqual("", streams(video)[1])

    def test_without_it_the_image_from_the_video_to_its_end(self):
        # As the window copies: the rest of the disc and the footer come too,
        # which a player takes for a stream of its own.
        image_path, joined, _ = self.discs[2]
        video = self.path("all.vob")
        result = run(["-q", program_path(image_path), program_path(video)])
        self.assertEqual((0, b""), (result.returncode, result.stderr))
        with open(image_path, "rb") as f:
            f.seek(disc_video_offset(image_path))
            self.assertEqual(f.read(), read_file(video))
        vobs_path = self.path("joined.vob")
        with open(vobs_path, "wb") as out:
            out.write(joined)
        self.assertNotEqual(streams(vobs_path)[0], streams(video)[0], "no stream made up of the disc's rest")

    def test_quiet_says_nothing(self):
        image_path, joined, _ = self.discs[1]
        video = self.path("quiet.vob")
        result = run(["-q", "--video-only", program_path(image_path), program_path(video)])
        self.assertEqual((0, b""), (result.returncode, result.stderr))
        self.assertEqual(joined, read_file(video))


if __name__ == "__main__":
    main()
