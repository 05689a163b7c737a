#!/usr/bin/env python3
"""kelto-extract --split on camcorder discs of every kind that discs.py makes:
each recording in a file of its own, exactly the recording as a player sees
it (its demuxed video and sound, a clock that never goes back, its length, a
remux to .mkv), the menus left out; the files' names, files of those names
that are there already, a scratch read past, and a stop.

    cli_split_test.py PROGRAM                      the native build
    cli_split_test.py --windows PROGRAM EMULATOR   the Windows build, under Wine
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import unittest

from cli_support import *

import discs

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "faults_fs"))
import faults_mount  # noqa: E402

LEFT_ALONE = "файл от прежнего запуска, не изменён"
SPLIT_INTO_STREAM = "с --split каждая запись пишется в свой файл"
MENUS_LEFT_OUT = "меню пропущено: "


def recording_files(folder, stem):
    """The files of --split's names in `folder`, in their order."""
    return sorted(name for name in os.listdir(folder) if re.fullmatch(re.escape(stem) + r"-\d{2,}\.vob", name))


def lengths_told(err):
    """{file name: seconds} from the final lines' "NAME | SIZE | M:SS"."""
    told = {}
    for line in err.splitlines():
        found = re.match(r"(.+?) \| [^|]+ \| (\d+):(\d\d)$", line)
        if found:
            told[re.split(r"[\\/]", found.group(1))[-1]] = int(found.group(2)) * 60 + int(found.group(3))
    return told


class Split(InFolder):
    prefix = "cli_split_"

    @classmethod
    def setUpClass(cls):
        missing = discs.missing_tools()
        if missing:
            raise unittest.SkipTest("no " + ", ".join(missing) + " (bash scripts/setup.sh installs them)")
        cls.work = tempfile.mkdtemp(dir=os.getcwd(), prefix="cli_split_discs_")
        cls.discs = {kind: discs.build(kind, cls.work) for kind in discs.KINDS}

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["rm", "-rf", cls.work])

    def split(self, disc_kind, video, *options, image=None):
        result = run(["--split", *options, program_path(image or self.discs[disc_kind].image), program_path(video)])
        return result.returncode, messages(result.stderr)

    def assert_recordings(self, folder, stem, recordings, err):
        names = recording_files(folder, stem)
        self.assertEqual([f"{stem}-{n:02d}.vob" for n in range(1, len(recordings) + 1)], names, err)
        told = lengths_told(err)
        for name, recording in zip(names, recordings):
            with self.subTest(file=name):
                path = os.path.join(folder, name)
                self.assertEqual([], discs.judge(path, recording, mkv=path + ".mkv"))
                # The length in the final lines, from the file's own clock.
                self.assertLessEqual(abs(told.get(name, -10) - recording.duration), 1, err)

    def test_each_recording_in_a_file_of_its_own(self):
        for kind in ["finalised", "cells", "two_title_sets", "unfinalised", "dvd_vr"]:
            with self.subTest(disc=kind):
                disc = self.discs[kind]
                folder = self.path(kind)
                os.mkdir(folder)
                code, err = self.split(kind, os.path.join(folder, "video.vob"))
                self.assertEqual(0, code, err)
                self.assert_recordings(folder, "video", disc.recordings, err)
                self.assertIn(MENUS_LEFT_OUT + str(len(disc.menus)), err)
                self.assertNotIn(".vob", "".join(n for n in os.listdir(folder) if not n.startswith("video-")))

    def test_a_folder_takes_the_images_name(self):
        disc = self.discs["finalised"]
        code, err = self.split("finalised", self.dir + os.sep)
        self.assertEqual(0, code, err)
        self.assertEqual(["finalised-01.vob", "finalised-02.vob", "finalised-03.vob"],
                         recording_files(self.dir, "finalised"))
        self.assertEqual(read_file(disc.recordings[1].source), read_file(self.path("finalised-02.vob")))

    def test_a_scratch_leaves_its_recording_one_file(self):
        # The zeros of a scratch, and --skip-bad's zeros where the blocks
        # cannot be read: the clock runs on across them, so the second
        # recording stays one file, its packs but the damaged ones.
        disc = self.discs["scratch"]
        damaged = set(range(disc.damaged.first, disc.damaged.end))
        second = disc.recordings[1]
        packs = [b for b in range(second.blocks.first, second.blocks.end) if b not in damaged]
        with open(disc.image, "rb") as f:
            whole = f.read()
        expected = b"".join(whole[b * BLOCK:(b + 1) * BLOCK] for b in packs)
        ways = [("zeroed", None)]
        available, why = faults_mount.available()
        if available:
            ways.append(("unreadable", "mirror"))
        for way, mirror in ways:
            with self.subTest(damage=way):
                folder = self.path(way)
                os.mkdir(folder)
                if mirror is None:
                    code, err = self.split("scratch", os.path.join(folder, "video.vob"))
                    self.assertEqual(0, code, err)
                else:
                    backing = self.path("backing")
                    os.mkdir(backing)
                    os.mkdir(self.path("mnt"))
                    os.link(disc.image, os.path.join(backing, "scratch.nrg"))
                    with faults_mount.FaultsMount(backing, disc.fault_rules("scratch.nrg"),
                                                  mountpoint=self.path("mnt")) as m:
                        code, err = self.split("scratch", os.path.join(folder, "video.vob"), "--skip-bad",
                                               image=m.file("scratch.nrg"))
                    self.assertEqual(7, code, err)
                names = recording_files(folder, "video")
                self.assertEqual(3, len(names), err)
                second_file = os.path.join(folder, names[1])
                self.assertEqual(expected, read_file(second_file))
                self.assertEqual([], discs.clock(second_file).back)
                for name, recording in [(names[0], disc.recordings[0]), (names[2], disc.recordings[2])]:
                    self.assertEqual([], discs.judge(os.path.join(folder, name), recording))
        if not available:
            self.skipTest(why)

    def test_files_of_the_runs_names_that_are_there(self):
        disc = self.discs["unfinalised"]
        earlier = b"an earlier run's file"
        # Without -f: refused before anything is written.
        self.write("video-02.vob", earlier)
        code, err = self.split("unfinalised", self.path("video.vob"))
        self.assertEqual(4, code, err)
        self.assertIn(f"{quoted(program_path(self.path('video-02.vob')))}: {EXISTS}", err)
        self.assertEqual(["video-02.vob"], recording_files(self.dir, "video"))
        self.assertEqual(earlier, read_file(self.path("video-02.vob")))
        # With -f: the run's own replaced, the others named and left alone.
        self.write("video-07.vob", earlier)
        code, err = self.split("unfinalised", self.path("video.vob"), "-f")
        self.assertEqual(0, code, err)
        self.assertEqual(earlier, read_file(self.path("video-07.vob")))
        self.assertIn(f"video-07.vob | {LEFT_ALONE}", err)
        self.assertNotIn(f"video-02.vob | {LEFT_ALONE}", err)
        os.remove(self.path("video-07.vob"))
        self.assert_recordings(self.dir, "video", disc.recordings, err)

    def test_standard_output_takes_no_recordings(self):
        result = run(["--split", program_path(self.discs["cells"].image), "-"])
        self.assertEqual(2, result.returncode)
        self.assertEqual(b"", result.stdout)
        self.assertIn(SPLIT_INTO_STREAM, messages(result.stderr))

    def test_a_stop_leaves_the_files_written_so_far(self):
        # The image's read hangs well inside the second recording; the stop
        # comes meanwhile. The first file is whole, the second holds whole
        # blocks of its recording, and there is no third.
        available, why = faults_mount.available()
        if not available:
            self.skipTest(why)
        disc = self.discs["unfinalised"]
        second = disc.recordings[1]
        backing = self.path("backing")
        os.mkdir(backing)
        os.mkdir(self.path("mnt"))
        os.link(disc.image, os.path.join(backing, "disc.nrg"))
        hang_at = second.blocks.first * BLOCK + 2 * (1 << 20)
        self.assertLess(hang_at, second.blocks.end * BLOCK)
        rules = {"disc.nrg": {"hang_at": hang_at, "hang_seconds": 3}}
        with faults_mount.FaultsMount(backing, rules, mountpoint=self.path("mnt")) as m:
            video = self.path("video.vob")
            code, shown = interrupted_run(["--split", program_path(m.file("disc.nrg")), program_path(video)],
                                          lambda _: any(event[0] == "hang" for event in m.events()))
        self.assertEqual(stopped(signal.SIGINT), code, shown)
        self.assertEqual(["video-01.vob", "video-02.vob"], recording_files(self.dir, "video"), shown)
        self.assertEqual(read_file(disc.recordings[0].source), read_file(self.path("video-01.vob")))
        part = read_file(self.path("video-02.vob"))
        self.assertEqual(0, len(part) % BLOCK)
        self.assertEqual(read_file(second.source)[:len(part)], part)
        self.assertIn("video-01.vob | ", shown)
        self.assertIn("video-02.vob | ", shown)


if __name__ == "__main__":
    main()
