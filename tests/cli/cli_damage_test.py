#!/usr/bin/env python3
"""kelto-extract on images whose reads fail as a scratched disc's or a dead
share's do, through a FUSE mirror (tests/faults_fs): every block that can be
read is kept, an early end is never a success, and --skip-bad reads past the
scratches.

    cli_damage_test.py PROGRAM                      the native build
    cli_damage_test.py --windows PROGRAM EMULATOR   the Windows build, under Wine
"""
import os
import signal
import subprocess
import sys
import unittest

from cli_support import *

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "faults_fs"))
import faults_mount  # noqa: E402

MIB = 1 << 20
# 5 MiB and 1000 bytes, the video from block 3.
DISC = image("..." + "M" + "." * 2556, tail=bytes(range(250)) * 4)
MARKER_AT = 3 * BLOCK
ENDED_EARLY = "образ закончился раньше, чем следует из его размера"
SHRANK = "образ стал короче, пока его читали"
ZEROS = "на месте нечитаемых блоков нули"


def whole_blocks(offset):
    return offset - offset % BLOCK


def zeroed(data, start, end):
    """`data`, a copy of DISC from the marker on, with zeros in DISC's [start, end)."""
    return data[:start - MARKER_AT] + bytes(end - start) + data[end - MARKER_AT:]


class Damaged(InFolder):
    prefix = "cli_damage_"

    @classmethod
    def setUpClass(cls):
        ok, why = faults_mount.available()
        if not ok:
            raise unittest.SkipTest(why)

    def setUp(self):
        super().setUp()
        self.backing = self.path("disc")
        os.mkdir(self.backing)
        with open(os.path.join(self.backing, "disc.nrg"), "wb") as out:
            out.write(DISC)
        os.mkdir(self.path("mnt"))
        self.mount = faults_mount.FaultsMount(self.backing, mountpoint=self.path("mnt"))
        self.mount.mount()
        self.video = self.path("video.vob")

    def tearDown(self):
        self.mount.unmount()
        super().tearDown()

    def extract(self, rules, args=()):
        self.mount.write_rules({"disc.nrg": rules})
        if os.path.exists(self.video):
            os.remove(self.video)
        result = run(list(args) + [program_path(self.mount.file("disc.nrg")), program_path(self.video)])
        return result.returncode, messages(result.stderr)

    def test_what_each_damage_leaves(self):
        video = DISC[MARKER_AT:]
        # the damage, the options, the exit code, the output's bytes, what is said
        rows = [
            ("a scratch, the video cut there", {"fail_from": 3530752}, [], 5,
             DISC[MARKER_AT:3530752], READ_FAILED),
            ("a scratch in the first piece", {"fail_from": 512000}, [], 5, DISC[MARKER_AT:512000], READ_FAILED),
            ("a scratch in the middle of a block", {"fail_from": MIB + 1000}, [], 5,
             DISC[MARKER_AT:whole_blocks(MIB + 1000)], READ_FAILED),
            ("reads that end early, quiet", {"end_at": 2 * MIB + 100}, ["-q"], 5,
             DISC[MARKER_AT:2 * MIB], ENDED_EARLY),
            ("an early end in the search", {"end_at": 4000}, [], 5, None, ENDED_EARLY),
            ("--skip-bad: ten unreadable blocks", {"fail_from": 100 * BLOCK, "fail_to": 110 * BLOCK}, ["--skip-bad"],
             7, zeroed(video, 100 * BLOCK, 110 * BLOCK), [sizes("не прочиталось 10 блоков (20,0 КиБ), первый по смещению 204 800"), ZEROS]),
            ("a request that touches a bad block fails whole: the blocks before it still come",
             {"bad_ranges": [[511 * BLOCK, 512 * BLOCK]]}, [], 5, DISC[MARKER_AT:511 * BLOCK], READ_FAILED),
            ("--skip-bad: an unreadable block before the video leaves the video whole",
             {"fail_from": BLOCK, "fail_to": 2 * BLOCK},
             ["--skip-bad"], 0, video,
             [sizes("не прочитался 1 блок (2,0 КиБ) по смещению 2 048"), "файл цел: нечитаемый блок был до начала видео"]),
            ("--skip-bad --video-only: the zeros are left out too",
             {"fail_from": 100 * BLOCK, "fail_to": 110 * BLOCK}, ["--skip-bad", "--video-only"], 7,
             DISC[MARKER_AT:MARKER_AT + BLOCK],
             [sizes("не прочиталось 10 блоков (20,0 КиБ)"), "нечитаемые блоки в файл не записаны"]),
            ("--skip-bad: the block right before the video may have been its start",
             {"fail_from": 2 * BLOCK, "fail_to": 3 * BLOCK}, ["--skip-bad"], 7, video,
             ["возможно, видео начиналось с нечитаемого блока перед ним"]),
            ("--skip-bad: requests that fail whole, one at a piece's end",
             {"bad_ranges": [[511 * BLOCK, 512 * BLOCK], [900 * BLOCK, 903 * BLOCK]]}, ["--skip-bad"], 7,
             zeroed(zeroed(video, 511 * BLOCK, 512 * BLOCK), 900 * BLOCK, 903 * BLOCK),
             [sizes("не прочитались 4 блока (8,0 КиБ), первый по смещению 1 046 528"), ZEROS]),
            ("--skip-bad: a sector that reads on the second try",
             {"fail_from": 50 * BLOCK, "fail_to": 51 * BLOCK, "fails_before_success": 1}, ["--skip-bad"], 0, video,
             None),
        ]
        for name, rules, args, code, left, said in rows:
            with self.subTest(name):
                returned, err = self.extract(rules, args)
                self.assertEqual(code, returned, err)
                if left is None:
                    self.assertFalse(os.path.exists(self.video), "the empty output is left behind")
                else:
                    self.assertEqual(len(left), os.path.getsize(self.video))
                    self.assertEqual(left, read_file(self.video))
                if said is not None:
                    self.assertIn(f"{quoted(program_path(self.mount.file('disc.nrg')))}: ", err)
                    for text in [said] if isinstance(said, str) else said:
                        self.assertIn(text, err)
                if "--skip-bad" in args and code != 0 or "fails_before_success" not in rules and code == 0:
                    first = rules["fail_from"] if "fail_from" in rules else rules["bad_ranges"][0][0]
                    self.assertIn(f" {grouped(first)}", err, "where the first unreadable block was")
                if code == 5:
                    self.assertNotIn("100%", err)

    def test_a_clustered_scratch_costs_a_few_failing_reads(self):
        # Clusters of 16 bad blocks, one across two requests: each is read
        # past, then its two edges are found; the blocks between them are not
        # tried one by one, yet every good block comes.
        clusters = [100, 700, 1100, 1500, 2200]
        rules = {"bad_ranges": [[c * BLOCK, (c + 16) * BLOCK] for c in clusters]}
        code, err = self.extract(rules, ["--skip-bad"])
        self.assertEqual(7, code, err)
        expected = DISC[MARKER_AT:]
        for c in clusters:
            expected = zeroed(expected, c * BLOCK, (c + 16) * BLOCK)
        self.assertEqual(expected, read_file(self.video))
        self.assertIn(sizes("не прочиталось 80 блоков (160,0 КиБ), первый по смещению 204 800"), err)
        self.assertIn(f"{quoted(program_path(self.video))}: {ZEROS}", err)
        failed = [e for e in self.mount.events() if e[0] == "eio"]
        self.assertLessEqual(len(failed), 4 * len(clusters), failed)

    def test_a_drive_that_goes_away_is_no_scratch(self):
        # The share dies while a read waits on it: with --skip-bad too the run
        # ends as a read error with the whole blocks before it, and no zeros.
        hang_at = 2 * MIB + 5000
        self.mount.write_rules({"disc.nrg": {"hang_at": hang_at, "hang_seconds": 300}})
        child = subprocess.Popen(command(["--skip-bad", program_path(self.mount.file("disc.nrg")),
                                          program_path(self.video)]),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            self.mount.wait_for_event("hang", "disc.nrg")
            self.mount.vanish()
            err = messages(child.communicate(timeout=60)[1])
        finally:
            end_all(child)
        self.assertEqual(5, child.returncode, err)
        self.assertIn(READ_FAILED, err)
        self.assertNotIn("Не прочит", err)
        self.assertEqual(DISC[MARKER_AT:2 * MIB], read_file(self.video))

    def test_a_stop_in_a_stalled_read_waits_for_that_request_alone(self):
        # Past 2 MiB every request stalls; the stop comes during the first.
        # The run ends once that one answers, asks for no other and writes
        # nothing past it, and says that the scratch before it is zeros.
        self.mount.write_rules({"disc.nrg": {"bad_ranges": [[100 * BLOCK, 110 * BLOCK]],
                                             "stall_from": 2 * MIB, "stall_seconds": 3}})
        code, shown = interrupted_run(["--skip-bad", program_path(self.mount.file("disc.nrg")),
                                       program_path(self.video)],
                                      lambda _: os.path.exists(self.mount.hang_marker("disc.nrg")))
        self.assertEqual(stopped(signal.SIGINT), code, shown)
        self.assertEqual(1, len([e for e in self.mount.events() if e[0] == "hang"]), self.mount.events())
        self.assertIn(STOPPED, shown)
        self.assertIn(sizes("не прочиталось 10 блоков (20,0 КиБ)"), shown)
        self.assertIn(f"{program_path(self.video)}»: {ZEROS}", shown)
        left = read_file(self.video)
        self.assertGreaterEqual(len(left), 2 * MIB - MARKER_AT)
        self.assertLessEqual(len(left), 2 * MIB + 128 * 1024 - MARKER_AT)
        self.assertEqual(zeroed(DISC[MARKER_AT:], 100 * BLOCK, 110 * BLOCK)[:len(left)], left)

    def test_the_same_blocks_as_dd_keeps(self):
        # dd reads the image from the marker block on, a block at a time, and
        # stops at the scratch: the two outputs are the same bytes.
        self.mount.write_rules({"disc.nrg": {"fail_from": 3530752}})
        dd_out = self.path("dd.vob")
        subprocess.run(["dd", f"if={self.mount.file('disc.nrg')}", f"of={dd_out}", "bs=2048", "skip=3"],
                       capture_output=True, timeout=60)
        code, err = self.extract({"fail_from": 3530752})
        self.assertEqual(5, code, err)
        self.assertEqual(3524608, os.path.getsize(dd_out))
        self.assertEqual(read_file(dd_out), read_file(self.video))

    def test_an_image_cut_shorter_while_it_is_read(self):
        # The read at 3 MiB hangs while another program cuts the image to
        # 2.5 MiB; the reads then end early, and the image says why.
        self.mount.write_rules({"disc.nrg": {"hang_at": 3 * MIB, "hang_seconds": 3}})
        child = subprocess.Popen(command([program_path(self.mount.file("disc.nrg")), program_path(self.video)]),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            self.mount.wait_for_event("hang", "disc.nrg")
            os.truncate(os.path.join(self.backing, "disc.nrg"), 5 * MIB // 2)
            err = messages(child.communicate(timeout=60)[1])
        finally:
            end_all(child)
        self.assertEqual(5, child.returncode, err)
        self.assertIn(SHRANK, err)
        self.assertEqual(DISC[MARKER_AT:3 * MIB], read_file(self.video))


if __name__ == "__main__":
    main()
