#!/usr/bin/env python3
"""The command-line tests' discs (discs.py) checked against the images they
describe, and the judges of a written file against files whose streams and
clock are known.

    discs_test.py    builds each kind of disc once, in a folder of its own
                     in the current one, and says how long that took
"""
import errno
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import discs  # noqa: E402
from discs import BLOCK  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "faults_fs"))
import faults_mount  # noqa: E402
from disc_recipe import nero_footer, run  # noqa: E402  (discs puts scripts/ on the path)

WITH_FILE_SYSTEM = ("finalised", "cells", "two_title_sets")
WITHOUT_FILE_SYSTEM = ("unfinalised", "dvd_vr", "scratch")


def read_blocks(path, blocks):
    with open(path, "rb") as f:
        f.seek(blocks.first * BLOCK)
        return f.read(blocks.count * BLOCK)


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


class Discs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        missing = discs.missing_tools()
        if missing:
            raise unittest.SkipTest("no " + ", ".join(missing) + " (bash scripts/setup.sh installs them)")
        cls.work = tempfile.mkdtemp(dir=os.getcwd(), prefix="discs_")
        cls.discs = {}
        times = []
        started = time.monotonic()
        for kind in discs.KINDS:
            begun = time.monotonic()
            cls.discs[kind] = discs.build(kind, cls.work)
            times.append("%s %.1f s" % (kind, time.monotonic() - begun))
        print("\nbuilt in %.1f s: %s" % (time.monotonic() - started, ", ".join(times)), file=sys.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.work, name)

    def test_a_second_build_takes_the_first(self):
        again = discs.build("cells", self.work)
        self.assertEqual(self.discs["cells"], again)
        self.assertTrue(os.path.exists(again.image))

    def test_each_recording_lies_in_the_image_where_its_manifest_says(self):
        for kind, disc in self.discs.items():
            with self.subTest(kind=kind):
                self.assertEqual(3, len(disc.recordings))
                ends = 0
                for number, recording in enumerate(disc.recordings):
                    source = read_file(recording.source)
                    self.assertEqual(len(source), recording.blocks.count * BLOCK)
                    self.assertLessEqual(ends, recording.blocks.first, "not in the disc's order")
                    ends = recording.blocks.end
                    found = read_blocks(disc.image, recording.blocks)
                    if disc.damaged and number == 1:
                        cut = (disc.damaged.first - recording.blocks.first) * BLOCK
                        found = found[:cut] + source[cut:cut + disc.damaged.count * BLOCK] \
                            + found[cut + disc.damaged.count * BLOCK:]
                    self.assertTrue(found == source, "recording %d is not where told" % (number + 1))

    def test_an_authored_recording_is_its_clip_with_the_nav_packs_filled(self):
        for kind, disc in self.discs.items():
            for number, recording in enumerate(disc.recordings, 1):
                with self.subTest(kind=kind, recording=number):
                    source, clip = discs.blocks_of(recording.source), discs.blocks_of(recording.clip)
                    self.assertEqual(len(clip), len(source))
                    navs = discs.nav_packs(recording.source)
                    differing = [n for n, (a, b) in enumerate(zip(source, clip)) if a != b]
                    if kind == "dvd_vr":
                        self.assertEqual(recording.clip, recording.source)
                        self.assertEqual([], navs)
                        continue
                    self.assertEqual([nav.block for nav in discs.nav_packs(recording.clip)], differing)
                    self.assertEqual(differing, [nav.block for nav in navs])
                    # ffmpeg leaves the NAV packs' numbers at zero; dvdauthor fills them in.
                    self.assertEqual({(0, 0)}, {(n.vob_id, n.cell_id) for n in discs.nav_packs(recording.clip)})
                    self.assertEqual([recording.vob_id], sorted({nav.vob_id for nav in navs}))

    def test_nav_packs_count_blocks_from_the_start_of_their_vob_file(self):
        for kind in WITH_FILE_SYSTEM + ("unfinalised",):
            disc = self.discs[kind]
            vob_files = {name: blocks for name, blocks in disc.files.items() if name.endswith(".VOB")}
            if not vob_files:  # the authored files laid down as they are
                vob_files = {r.source: r.blocks for r in disc.recordings}
            for name, blocks in vob_files.items():
                with self.subTest(kind=kind, file=name):
                    part = self.path("%s-%s" % (kind, os.path.basename(name)))
                    with open(part, "wb") as out:
                        out.write(read_blocks(disc.image, blocks))
                    navs = discs.nav_packs(part)
                    packs = discs.blocks_of(part)
                    self.assertTrue(navs)
                    self.assertEqual(0, navs[0].block)
                    for nav in navs:
                        self.assertEqual((nav.block, nav.block), (nav.pci_lbn, nav.dsi_lbn))
                        # The DSI's nv_pck_scr is the pack's own SCR, at 90 kHz.
                        pack = packs[nav.block]
                        self.assertEqual(discs.scr_of(pack) // 300, int.from_bytes(pack[0x407:0x40B], "big"))
                    os.unlink(part)

    def test_vob_ids_and_cells(self):
        # Each clip a VOB ID of its own, numbered on across a title set;
        # a chapter point inside one a second cell of it.
        expected = {
            "finalised": [(1, 1, [1]), (1, 2, [1]), (1, 3, [1])],
            "cells": [(1, 1, [1]), (1, 2, [1, 2]), (1, 3, [1])],
            "two_title_sets": [(1, 1, [1]), (1, 2, [1]), (2, 1, [1])],
            "unfinalised": [(1, 1, [1]), (2, 1, [1]), (3, 1, [1])],
            "scratch": [(1, 1, [1]), (2, 1, [1]), (3, 1, [1])],
            "dvd_vr": [(None, None, [])] * 3,
        }
        for kind, disc in self.discs.items():
            with self.subTest(kind=kind):
                self.assertEqual(expected[kind], [(r.title_set, r.vob_id, r.cells) for r in disc.recordings])
                for recording in disc.recordings:
                    cells = [nav.cell_id for nav in discs.nav_packs(recording.source)]
                    self.assertEqual(sorted(cells), cells)
        # The chapter is a new cell of the same VOB ID, a second into the recording.
        chaptered = self.discs["cells"].recordings[1]
        navs = discs.nav_packs(chaptered.source)
        second_cell = next(nav for nav in navs if nav.cell_id == 2)
        ticks = dict(discs.clock(chaptered.source).scr)
        self.assertTrue(0 < ticks[second_cell.block] < chaptered.duration * 27_000_000)

    def test_what_the_manifest_says_of_a_recording_ffprobe_says_of_its_source(self):
        for kind, disc in self.discs.items():
            for number, recording in enumerate(disc.recordings, 1):
                with self.subTest(kind=kind, recording=number):
                    found = discs.probe(recording.source)
                    self.assertEqual(found, (recording.duration, recording.width, recording.height,
                                             recording.aspect, recording.channels))
                    clip = discs.probe(recording.clip)
                    self.assertAlmostEqual(clip.duration, recording.duration, delta=discs.FRAME)
                    self.assertEqual(clip[1:], found[1:])
                    self.assertGreater(recording.duration, 1.5)

    def test_the_two_title_sets_differ_in_picture_and_sound(self):
        first, second = [[(r.width, r.height, r.aspect, r.channels) for r in self.discs["two_title_sets"].recordings
                          if r.title_set == n] for n in (1, 2)]
        self.assertEqual([(720, 576, "16:9", 2)] * 2, first)
        self.assertEqual([(352, 288, "4:3", 1)], second)

    def test_the_clips_of_a_disc_differ_in_picture_and_tone(self):
        for kind, disc in self.discs.items():
            with self.subTest(kind=kind):
                videos = [discs.video_stream(r.source) for r in disc.recordings]
                sounds = [discs.audio_stream(r.source) for r in disc.recordings]
                self.assertTrue(all(videos) and all(sounds))
                self.assertEqual(3, len(set(videos)))
                self.assertEqual(3, len(set(sounds)))

    def test_menus_are_there_with_highlight_information(self):
        disc = self.discs["finalised"]
        self.assertEqual(["VIDEO_TS.VOB", "VTS_01_0.VOB"], [menu.name for menu in disc.menus])
        for menu in disc.menus:
            with self.subTest(menu=menu.name):
                self.assertEqual(disc.files[menu.name], menu.blocks)
                self.assertEqual(read_file(menu.source), read_blocks(disc.image, menu.blocks))
                navs = discs.nav_packs(menu.source)
                self.assertTrue(navs)
                self.assertEqual(3, menu.buttons)
                self.assertEqual({(1, menu.buttons, 1, 1)},
                                 {(n.hli_status, n.buttons, n.vob_id, n.cell_id) for n in navs})
                self.assertTrue(discs.video_stream(menu.source))
        for kind, other in self.discs.items():
            for recording in other.recordings:
                navs = discs.nav_packs(recording.source)
                with self.subTest(kind=kind, recording=recording.source):
                    self.assertEqual(set() if kind == "dvd_vr" else {(0, 0)}, {(n.hli_status, n.buttons) for n in navs})
            if kind != "finalised":
                self.assertEqual([], other.menus)
                self.assertEqual([], [name for name in other.files
                                      if name.endswith("_0.VOB") or name == "VIDEO_TS.VOB"])

    def test_the_file_system_lists_the_title_vob_files(self):
        for kind in WITH_FILE_SYSTEM:
            disc = self.discs[kind]
            with self.subTest(kind=kind):
                sets = sorted({r.title_set for r in disc.recordings})
                for title_set in sets:
                    name = "VTS_%02d_1.VOB" % title_set
                    inside = [r.blocks for r in disc.recordings if r.title_set == title_set]
                    self.assertEqual(disc.files[name].first, inside[0].first)
                    self.assertEqual(disc.files[name].end, inside[-1].end)
                self.assertIn("VIDEO_TS.IFO", disc.files)

    def test_no_file_system_nor_ifo_where_there_is_none(self):
        for kind in WITHOUT_FILE_SYSTEM:
            disc = self.discs[kind]
            with self.subTest(kind=kind):
                data = read_file(disc.image)[:disc.data_size]
                self.assertEqual({}, disc.files)
                self.assertNotIn(b"CD001", data[16 * BLOCK:17 * BLOCK])
                self.assertNotIn(b"DVDVIDEO-V", data)
                # Zeros before each recording and after the last.
                rest = bytearray(data)
                for recording in disc.recordings:
                    rest[recording.blocks.first * BLOCK:recording.blocks.end * BLOCK] = bytes(recording.blocks.count
                                                                                           * BLOCK)
                self.assertEqual(bytes(len(rest)), bytes(rest))
                self.assertGreater(disc.recordings[0].blocks.first, 0)
                self.assertGreater(len(data) // BLOCK, disc.recordings[-1].blocks.end)
        laid = [r.blocks for r in self.discs["unfinalised"].recordings]
        gaps = [b.first - a.end for a, b in zip(laid, laid[1:])]
        self.assertTrue(all(gap > 0 for gap in gaps), gaps)
        # On the DVD-VR-like disc the first two streams are joined, the third apart.
        vr = [r.blocks for r in self.discs["dvd_vr"].recordings]
        self.assertEqual(vr[0].end, vr[1].first)
        self.assertLess(vr[1].end, vr[2].first)

    def test_the_dvd_vr_like_disc_holds_packs_and_no_nav_pack(self):
        disc = self.discs["dvd_vr"]
        data = read_file(disc.image)[:disc.data_size]
        self.assertNotIn(b"\x00\x00\x01\xbf", data)  # no private stream 2, PCI's or DSI's
        for recording in disc.recordings:
            ticks = discs.clock(recording.source)
            self.assertEqual([], ticks.not_packs)
            self.assertEqual(recording.blocks.count, len(ticks.scr))
            self.assertEqual(0, ticks.scr[0][1])

    def test_every_image_ends_with_the_footer(self):
        for kind, disc in self.discs.items():
            with self.subTest(kind=kind):
                image = read_file(disc.image)
                self.assertEqual(0, disc.data_size % BLOCK)
                footer = image[disc.data_size:]
                self.assertEqual(footer, nero_footer(disc.data_size))
                self.assertEqual(b"NER5", footer[-12:-8])
                self.assertEqual(disc.data_size, int.from_bytes(footer[-8:], "big"))
                if disc.files:
                    volume = run(["isoinfo", "-d", "-i", disc.image])
                    self.assertIn("Volume size is: %d\n" % (disc.data_size // BLOCK), volume)

    def test_the_scratch_is_zeros_inside_the_second_recording(self):
        disc = self.discs["scratch"]
        second = disc.recordings[1].blocks
        self.assertEqual(100, disc.damaged.count)
        self.assertLess(second.first, disc.damaged.first)
        self.assertLess(disc.damaged.end, second.end)
        self.assertEqual(bytes(disc.damaged.count * BLOCK), read_blocks(disc.image, disc.damaged))
        source = read_file(disc.recordings[1].source)
        cut = (disc.damaged.first - second.first) * BLOCK
        lost = source[cut:cut + disc.damaged.count * BLOCK]
        self.assertTrue(lost.count(discs.PACK_START) >= disc.damaged.count, "the blocks lost held packs")
        # Some of the VOBUs lost their NAV pack.
        self.assertTrue([nav for nav in discs.nav_packs(disc.recordings[1].source)
                         if disc.damaged.first <= second.first + nav.block < disc.damaged.end])

    def test_the_scratch_served_unreadable(self):
        ok, why = faults_mount.available()
        if not ok:
            self.skipTest(why)
        disc = self.discs["scratch"]
        name = os.path.basename(disc.image)
        with faults_mount.FaultsMount(os.path.dirname(disc.image), disc.fault_rules(name)) as mount:
            with open(mount.file(name), "rb", buffering=0) as f:
                before = os.pread(f.fileno(), BLOCK, (disc.damaged.first - 1) * BLOCK)
                self.assertEqual(read_blocks(disc.image, discs.Blocks(disc.damaged.first - 1, 1)), before)
                for block in (disc.damaged.first, disc.damaged.end - 1):
                    with self.assertRaises(OSError) as failed:
                        os.pread(f.fileno(), BLOCK, block * BLOCK)
                    self.assertEqual(errno.EIO, failed.exception.errno)
                after = os.pread(f.fileno(), BLOCK, disc.damaged.end * BLOCK)
                self.assertEqual(read_blocks(disc.image, discs.Blocks(disc.damaged.end, 1)), after)

    # --- the judges -------------------------------------------------------------------------

    def test_a_recording_is_judged_itself_and_its_clip_too(self):
        # The clip differs from the authored recording in its NAV packs alone.
        for kind, disc in self.discs.items():
            if kind == "scratch":
                continue  # the unfinalised disc's recordings, as the next test shows
            for number, recording in enumerate(disc.recordings, 1):
                with self.subTest(kind=kind, recording=number):
                    self.assertEqual([], discs.judge(recording.source, recording))
                    if recording.clip != recording.source:
                        self.assertEqual([], discs.judge(recording.clip, recording))

    def test_the_same_recipe_gives_the_same_recordings(self):
        # The scratch is the unfinalised disc built again, but for its damage.
        for made, again in zip(self.discs["unfinalised"].recordings, self.discs["scratch"].recordings):
            self.assertTrue(read_file(made.source) == read_file(again.source))
            self.assertEqual(made.blocks, again.blocks)
        unfinalised, scratch = read_file(self.discs["unfinalised"].image), read_file(self.discs["scratch"].image)
        damaged = self.discs["scratch"].damaged
        self.assertEqual(unfinalised[:damaged.first * BLOCK], scratch[:damaged.first * BLOCK])
        self.assertEqual(unfinalised[damaged.end * BLOCK:], scratch[damaged.end * BLOCK:])
        self.assertNotEqual(unfinalised, scratch)

    def test_another_clip_is_told_apart(self):
        recordings = self.discs["finalised"].recordings
        self.assertNotEqual(discs.video_stream(recordings[0].source), discs.video_stream(recordings[2].source))
        self.assertNotEqual(discs.audio_stream(recordings[0].source), discs.audio_stream(recordings[2].source))
        faults = discs.judge(recordings[2].source, recordings[0])
        self.assertEqual(["video", "sound"], [fault.split(":")[0] for fault in faults])
        # A picture of another size and aspect, mono and longer, as well.
        small = self.discs["two_title_sets"].recordings[2]
        faults = discs.judge(small.source, recordings[0])
        self.assertEqual(["video", "sound", "duration", "picture"], [fault.split(":")[0] for fault in faults])
        self.assertIn("352 by 288 at 4:3 with 1 channels, not 720 by 576 at 4:3 with 2", faults[-1])

    def test_the_vob_files_joined_go_back_in_time(self):
        # What --video-only writes today: the title sets' VOB files, one after another.
        for kind in ("finalised", "two_title_sets"):
            disc = self.discs[kind]
            with self.subTest(kind=kind):
                joined = self.path(kind + "-joined.vob")
                with open(joined, "wb") as out:
                    for name in sorted(n for n in disc.files if n.endswith("_1.VOB")):
                        out.write(read_blocks(disc.image, disc.files[name]))
                # The recordings fill the VOB files: each begins where the one before ends.
                starts, start = [], 0
                for recording in disc.recordings[:-1]:
                    start += recording.blocks.count
                    starts.append(start)
                ticks = discs.clock(joined)
                self.assertEqual(starts, ticks.back)
                self.assertEqual([], ticks.not_packs)
                self.assertEqual(b"".join(discs.video_stream(r.source) for r in disc.recordings),
                                 discs.video_stream(joined))
                faults = discs.judge(joined, disc.recordings[0])
                self.assertIn("clock: goes back at blocks %s" % starts, faults)
                for recording in disc.recordings:
                    self.assertEqual([], discs.clock(recording.source).back)
                    self.assertEqual(0, discs.clock(recording.source).scr[0][1])

    def test_the_clock_tells_blocks_that_are_no_packs(self):
        recording = self.discs["unfinalised"].recordings[2]
        blocks = discs.blocks_of(recording.source)
        spoilt = self.path("spoilt.vob")
        # A block of zeros, two packs again, and a pack's start as a short last block.
        with open(spoilt, "wb") as out:
            out.write(b"".join(blocks[:5] + [bytes(BLOCK)] + blocks[5:9] + blocks[7:] + [blocks[1][:1024]]))
        ticks = discs.clock(spoilt)
        self.assertEqual([5, len(blocks) + 3], ticks.not_packs)
        self.assertEqual([10], ticks.back)
        self.assertEqual(len(blocks) + 2, len(ticks.scr))
        self.assertEqual(list(range(5)) + list(range(6, len(blocks) + 3)), [block for block, _ in ticks.scr])
        faults = discs.judge(spoilt, recording)
        self.assertIn("packs: blocks [5, %d] are none" % (len(blocks) + 3), faults)
        self.assertIn("clock: goes back at blocks [10]", faults)

    def test_remuxing(self):
        recording = self.discs["cells"].recordings[1]
        mkv = self.path("copy.mkv")
        copied = discs.remux(recording.source, mkv)
        self.assertTrue(copied.ok, copied.errors)
        self.assertGreater(copied.size, len(discs.video_stream(recording.source)))
        self.assertEqual((recording.width, recording.height, recording.aspect, recording.channels),
                         discs.probe(mkv)[1:])
        zeros = self.path("zeros.vob")
        with open(zeros, "wb") as out:
            out.write(bytes(64 * BLOCK))
        self.assertFalse(discs.remux(zeros, self.path("zeros.mkv")).ok)
        self.assertEqual("remux", discs.judge(zeros, recording)[-1].split(":")[0])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
