#!/usr/bin/python3
"""faults_fs.py seen from outside: each fault through os.pread and dd, rules
changed between opens, a hang beside other reads, the unmount whatever holds
the mount, and the CTest fixture script. Skipped where FUSE cannot be had.

    /usr/bin/python3 faults_fs_test.py
"""
import errno
import json
import mmap
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_mount
from faults_mount import FaultsMount, mounted

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 64 * 1024
DISC = random.Random(1).randbytes(SIZE)
OTHER = random.Random(2).randbytes(SIZE - 100)   # not a multiple of a page
DEEP = random.Random(3).randbytes(5000)
EIO = "EIO"
# Long past any wait of a test, yet short of CTest's timeout, so that a hang
# that a broken build fails to end still ends, and the cleanups run.
LONG_HANG = 300
backing = None


def setUpModule():
    ok, why = faults_mount.available()
    if not ok:
        print(f"faults_fs_test: skipped: {why}", file=sys.stderr)
        raise unittest.SkipTest(why)
    global backing
    backing = tempfile.mkdtemp(prefix="faults_fs_test-")
    unittest.addModuleCleanup(shutil.rmtree, backing)
    for name, data in (("disc.nrg", DISC), ("other.nrg", OTHER), ("sub/deep.nrg", DEEP)):
        os.makedirs(os.path.dirname(os.path.join(backing, name)), exist_ok=True)
        with open(os.path.join(backing, name), "wb") as f:
            f.write(data)


def wait_until(condition, timeout=60):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


def read_to_end(fd, size=SIZE):
    """Every read's length up to the first that gives nothing, and the bytes."""
    lengths, pieces = [], []
    while True:
        piece = os.read(fd, size)
        lengths.append(len(piece))
        if not piece:
            return lengths, b"".join(pieces)
        pieces.append(piece)


class InThread:
    """A call that may block, run on a thread of its own so that a test that
    finds it blocked fails in place of hanging."""

    def __init__(self, call, *args):
        self.result = self.error = None
        self.thread = threading.Thread(target=self._run, args=(call,) + args, daemon=True)
        self.thread.start()

    def _run(self, call, *args):
        try:
            self.result = call(*args)
        except BaseException as e:
            self.error = e

    def finished(self, timeout=60):
        self.thread.join(timeout)
        return not self.thread.is_alive()

    def outcome(self, timeout=60):
        if not self.finished(timeout):
            raise AssertionError(f"still blocked after {timeout} s")
        if self.error is not None:
            raise self.error
        return self.result


class MountedTest(unittest.TestCase):
    """One mount for the class; each test writes the rules it needs."""
    direct_io = True

    @classmethod
    def setUpClass(cls):
        cls.mount = FaultsMount(backing, direct_io=cls.direct_io)
        cls.addClassCleanup(cls.mount.unmount)
        cls.mount.mount()

    def setUp(self):
        self.mount.write_rules({})
        self.mount.clear_events()

    def open(self, name="disc.nrg"):
        fd = os.open(self.mount.file(name), os.O_RDONLY)
        self.addCleanup(os.close, fd)
        return fd

    def check_reads(self, fd, cases, data=DISC):
        """cases: (offset, size, what the read gives: a (from, to) slice of data, or EIO)."""
        for offset, size, expected in cases:
            with self.subTest(offset=offset, size=size):
                if expected == EIO:
                    with self.assertRaises(OSError) as caught:
                        os.pread(fd, size, offset)
                    self.assertEqual(caught.exception.errno, errno.EIO)
                else:
                    self.assertEqual(os.pread(fd, size, offset), data[expected[0]:expected[1]])

    def dd(self, name, *operands):
        out = os.path.join(self.mount.events_dir, "..", "dd.out")
        self.addCleanup(lambda: os.path.exists(out) and os.unlink(out))
        run = subprocess.run(["dd", f"if={self.mount.file(name)}", f"of={out}", *operands],
                             capture_output=True, text=True, timeout=120)
        with open(out, "rb") as f:
            return run, f.read()


class MirrorTest(MountedTest):

    def test_files_as_in_the_backing_folder(self):
        self.assertEqual(sorted(os.listdir(self.mount.mountpoint)), ["disc.nrg", "other.nrg", "sub"])
        for name, data in (("disc.nrg", DISC), ("other.nrg", OTHER), ("sub/deep.nrg", DEEP)):
            with self.subTest(name=name):
                self.assertEqual(os.stat(self.mount.file(name)).st_size, len(data))
                lengths, read = read_to_end(self.open(name))
                self.assertEqual(read, data)
        self.assertIn(("open", 0, 0, "sub/deep.nrg"), self.mount.events())

    def test_writes_reach_the_backing_folder(self):
        path = self.mount.file("written.bin")
        self.addCleanup(lambda: os.path.exists(path) and os.unlink(path))
        with open(path, "wb") as f:
            f.write(b"x" * 5000)
        os.truncate(path, 3000)
        os.rename(path, path + ".2")
        with open(os.path.join(backing, "written.bin.2"), "rb") as f:
            self.assertEqual(f.read(), b"x" * 3000)
        os.unlink(path + ".2")
        self.assertFalse(os.path.exists(os.path.join(backing, "written.bin.2")))

    def test_a_file_changed_in_the_backing_folder_shows_at_once(self):
        path = os.path.join(backing, "changing.bin")
        self.addCleanup(os.unlink, path)
        for data in (b"first", b"the second, longer"):
            with open(path, "wb") as f:
                f.write(data)
            with open(self.mount.file("changing.bin"), "rb") as f:
                self.assertEqual(f.read(), data)


class BadRangeTest(MountedTest):

    def test_short_read_before_the_range_eio_inside_it_and_data_after(self):
        self.mount.write_rules({"disc.nrg": {"fail_from": 8192, "fail_to": 12288}})
        self.check_reads(self.open(), [
            (0, 4096, (0, 4096)),
            (4096, 8192, (4096, 8192)),      # reaches in: only what lies before
            (0, SIZE, (0, 8192)),
            (8191, 2, (8191, 8192)),
            (8192, 4096, EIO),
            (10000, 100, EIO),
            (12287, 1, EIO),
            (12288, 4096, (12288, 16384)),    # past the range: read again
            (12288, SIZE, (12288, SIZE)),
        ])
        self.assertIn(("short", 0, SIZE, "disc.nrg"), self.mount.events())
        self.assertIn(("eio", 10000, 100, "disc.nrg"), self.mount.events())

    def test_a_range_without_an_end_fails_to_the_end(self):
        self.mount.write_rules({"disc.nrg": {"fail_from": 8192}})
        self.check_reads(self.open(), [(0, SIZE, (0, 8192)), (8192, 1, EIO), (SIZE - 1, 1, EIO)])

    def test_only_the_named_file_fails(self):
        self.mount.write_rules({"disc.nrg": {"fail_from": 0}, "sub/deep.nrg": {"fail_from": 10}})
        self.assertEqual(read_to_end(self.open("other.nrg"))[1], OTHER)
        self.check_reads(self.open("sub/deep.nrg"), [(0, 100, (0, 10)), (10, 1, EIO)], DEEP)

    def test_dd_stops_at_the_bad_range_and_reads_past_it(self):
        self.mount.write_rules({"disc.nrg": {"fail_from": 8192, "fail_to": 12288}})
        run, copied = self.dd("disc.nrg", "bs=4096")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("Input/output error", run.stderr)
        self.assertEqual(copied, DISC[:8192])
        run, copied = self.dd("disc.nrg", "bs=4096", "skip=3")
        self.assertEqual((run.returncode, copied), (0, DISC[12288:]), run.stderr)
        # As a rescue copy does it: the bad blocks left as zeros, the rest read.
        run, copied = self.dd("disc.nrg", "bs=2048", "conv=noerror,sync")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(copied, DISC[:8192] + bytes(4096) + DISC[12288:])

    def test_a_sector_that_a_retry_recovers(self):
        self.mount.write_rules({"disc.nrg": {"fail_from": 8192, "fail_to": 10240, "fails_before_success": 2}})
        fd = self.open()
        self.check_reads(fd, [
            (0, 16384, (0, 8192)),     # reaching in is no try: still short
            (8192, 2048, EIO),
            (9000, 10, EIO),
            (8192, 2048, (8192, 10240)),
            (0, 16384, (0, 16384)),    # recovered for this open from now on
        ])
        # Another open meets the bad sector anew.
        self.check_reads(self.open(), [(8192, 2048, EIO)])
        self.assertEqual([e for e in self.mount.events() if e[0] == "eio"],
                         [("eio", 8192, 2048, "disc.nrg"), ("eio", 9000, 10, "disc.nrg"),
                          ("eio", 8192, 2048, "disc.nrg")])


class ScratchTest(MountedTest):
    """bad_ranges, fail_seconds and log_reads: a scratched disc as a drive reads it."""
    SCRATCHES = [[20480, 24576], [8192, 10240]]   # in no order

    def test_a_read_that_touches_a_bad_range_fails_whole_every_time(self):
        self.mount.write_rules({"disc.nrg": {"bad_ranges": self.SCRATCHES}})
        cases = [
            (0, 8192, (0, 8192)),            # ends right at a range
            (0, 8193, EIO),                  # one byte in: nothing of it comes
            (0, SIZE, EIO),
            (8191, 2, EIO),
            (9000, 10, EIO),
            (8192, 2048, EIO),
            (8192, 2048, EIO),               # tried again: fails again
            (10239, 1, EIO),
            (10240, 10240, (10240, 20480)),  # between the two
            (10000, 12000, EIO),             # over both
            (24575, 100, EIO),
            (24576, SIZE, (24576, SIZE)),    # past the last
        ]
        self.check_reads(self.open(), cases)
        # One eio for each failed read, and no read cut short.
        self.assertEqual([e[1:3] for e in self.mount.events() if e[0] in ("eio", "short")],
                         [(offset, size) for offset, size, expected in cases if expected == EIO])

    def test_a_rescue_copy_loses_what_its_failed_reads_covered(self):
        self.mount.write_rules({"disc.nrg": {"bad_ranges": self.SCRATCHES}})
        for bs, copied, failed in [
            (2048, DISC[:8192] + bytes(2048) + DISC[10240:20480] + bytes(4096) + DISC[24576:],
             [8192, 20480, 22528]),
            # A record that touches a range is lost whole, good blocks and all.
            (8192, DISC[:8192] + bytes(16384) + DISC[24576:], [8192, 16384]),
        ]:
            with self.subTest(bs=bs):
                self.mount.clear_events()
                run, got = self.dd("disc.nrg", f"bs={bs}", "conv=noerror,sync")
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(got, copied)
                self.assertEqual([(e[1], e[2]) for e in self.mount.events() if e[0] == "eio"],
                                 [(offset, bs) for offset in failed])

    def test_a_failing_read_answers_after_fail_seconds(self):
        wait = 0.3
        self.mount.write_rules({"disc.nrg": {"bad_ranges": self.SCRATCHES, "fail_seconds": wait},
                                "other.nrg": {"fail_from": 4096, "fail_seconds": wait}})
        for name, offset, expected in [("disc.nrg", 22528, EIO), ("other.nrg", 5000, EIO),
                                       ("disc.nrg", 0, (0, 4096)), ("other.nrg", 0, (0, 4096))]:
            with self.subTest(name=name, offset=offset):
                fd = self.open(name)
                started = time.monotonic()
                self.check_reads(fd, [(offset, 4096, expected)], DISC if name == "disc.nrg" else OTHER)
                if expected == EIO:
                    self.assertGreaterEqual(time.monotonic() - started, wait)
        self.assertEqual([e for e in self.mount.events() if e[0] == "eio"],
                         [("eio", 22528, 4096, "disc.nrg"), ("eio", 5000, 4096, "other.nrg")])

    def test_log_reads_logs_each_read_as_the_kernel_asked_for_it(self):
        self.mount.write_rules({"disc.nrg": {"log_reads": True}, "other.nrg": {"bad_ranges": [[0, 1]]}})
        run, copied = self.dd("disc.nrg", "bs=16384")
        self.assertEqual((run.returncode, copied), (0, DISC), run.stderr)
        self.check_reads(self.open(), [(1000, 3000, (1000, 4000))])
        self.check_reads(self.open("other.nrg"), [(0, 100, EIO)], OTHER)   # another file's: not logged
        # The last of dd's reads, at the end, may or may not reach the file system.
        reads = [e for e in self.mount.events() if e[0] == "read" and e[1] < SIZE]
        self.assertEqual(reads, [("read", offset, 16384, "disc.nrg") for offset in range(0, SIZE, 16384)]
                         + [("read", 1000, 3000, "disc.nrg")])


class EarlyEndTest(MountedTest):

    def test_reads_end_early_while_the_size_stays_full(self):
        self.mount.write_rules({"disc.nrg": {"end_at": 20000}})
        fd = self.open()
        self.assertEqual(os.fstat(fd).st_size, SIZE)
        self.check_reads(fd, [(19990, 100, (19990, 20000)), (20000, 100, (0, 0)), (30000, 1, (0, 0))])
        lengths, read = read_to_end(fd)
        self.assertEqual((lengths[-2:], read), ([20000, 0], DISC[:20000]))
        self.assertEqual(os.stat(self.mount.file("disc.nrg")).st_size, SIZE)
        run, copied = self.dd("disc.nrg", "bs=4096")
        self.assertEqual((run.returncode, copied), (0, DISC[:20000]), run.stderr)
        self.assertIn(("end", 20000, 100, "disc.nrg"), self.mount.events())


class ShortReadsTest(MountedTest):

    def test_no_read_gives_more_and_none_gives_nothing_before_the_end(self):
        self.mount.write_rules({"disc.nrg": {"short_reads": 1000}})
        lengths, read = read_to_end(self.open())
        self.assertEqual(read, DISC)
        self.assertEqual(lengths, [1000] * (SIZE // 1000) + [SIZE % 1000, 0])
        # The log names the reads that the rule cut, and not those that the file's end did.
        self.assertEqual([e[1] for e in self.mount.events() if e[0] == "short"], list(range(0, SIZE - 1000, 1000)))
        run, copied = self.dd("disc.nrg", "bs=65536", "count=1")
        self.assertEqual((run.returncode, copied), (0, DISC[:1000]), run.stderr)
        self.assertIn("0+1 records in", run.stderr)

    def test_short_reads_within_a_bad_range_rule(self):
        self.mount.write_rules({"disc.nrg": {"short_reads": 3000, "fail_from": 8192}})
        self.check_reads(self.open(), [(0, SIZE, (0, 3000)), (6000, SIZE, (6000, 8192)), (8192, 10, EIO)])


class RulesTest(MountedTest):

    def test_rules_are_read_at_every_open(self):
        before = self.open()
        self.mount.write_rules({"disc.nrg": {"fail_from": 0}})
        failing = self.open()
        self.check_reads(before, [(0, 100, (0, 100))])   # opened before: the rules it had
        self.check_reads(failing, [(0, 100, EIO)])
        self.mount.write_rules({"disc.nrg": {"end_at": 50}})
        self.check_reads(self.open(), [(0, 100, (0, 50))])
        self.check_reads(failing, [(0, 100, EIO)])
        self.mount.write_rules({})
        self.check_reads(self.open(), [(0, 100, (0, 100))])

    def test_rules_that_cannot_be_read_fail_the_open_and_say_why(self):
        for text, said in [
            ("{not json", "Expecting property name"),
            ('["disc.nrg"]', "an object of file names"),
            ('{"disc.nrg": {"fail_form": 10}}', "unknown keys ['fail_form']"),
            ('{"disc.nrg": {"fail_from": -1}}', "fail_from must be a whole number"),
            ('{"disc.nrg": {"fail_from": 10, "fail_to": 10}}', "fail_to must be above fail_from"),
            ('{"disc.nrg": {"fail_to": 10}}', "need fail_from"),
            ('{"disc.nrg": {"short_reads": 0}}', "short_reads must be above 0"),
            ('{"disc.nrg": {"hang_at": 0}}', "hang_at and hang_seconds go together"),
            ('{"disc.nrg": {"bad_ranges": [8192, 10240]}}', "bad_ranges must be a list of [from, to] byte pairs"),
            ('{"disc.nrg": {"bad_ranges": [[0, 10], [20, 30, 40]]}}', "a list of [from, to] byte pairs"),
            ('{"disc.nrg": {"bad_ranges": [[100, 100]]}}', "bad_ranges: 100 must be above 100"),
            ('{"disc.nrg": {"fail_seconds": 1}}', "fail_seconds needs fail_from or bad_ranges"),
            ('{"disc.nrg": {"fail_from": 0, "fail_seconds": "1"}}', "fail_seconds must be a number of seconds"),
            ('{"disc.nrg": {"log_reads": 1}}', "log_reads must be true or false"),
        ]:
            with self.subTest(text=text):
                with open(self.mount.rules_path, "w") as f:
                    f.write(text)
                with self.assertRaises(OSError) as caught:
                    os.open(self.mount.file("disc.nrg"), os.O_RDONLY)
                self.assertEqual(caught.exception.errno, errno.EINVAL)
                self.assertIn(said, self.mount.log())


class HangTest(MountedTest):

    def test_a_hung_read_holds_up_nothing_else_and_answers_when_the_hang_ends(self):
        self.mount.write_rules({"disc.nrg": {"hang_at": 30000, "hang_seconds": LONG_HANG}})
        fd = self.open()
        hung = InThread(os.pread, fd, 4096, 28672)
        self.assertTrue(wait_until(lambda: os.path.exists(self.mount.hang_marker("disc.nrg"))))
        self.assertEqual(self.mount.wait_for_event("hang", "disc.nrg"), ("hang", 28672, 4096, "disc.nrg"))

        def meanwhile():
            other = read_to_end(self.open("other.nrg"))[1]
            # The hung file too: its size, and a read that does not cover hang_at.
            return other, os.stat(self.mount.file("disc.nrg")).st_size, os.pread(self.open(), 100, 0), \
                sorted(os.listdir(self.mount.mountpoint))
        self.assertEqual(InThread(meanwhile).outcome(),
                         (OTHER, SIZE, DISC[:100], ["disc.nrg", "other.nrg", "sub"]))
        self.assertFalse(hung.finished(timeout=0))

        self.mount.write_rules({})   # the share is back
        self.assertEqual(hung.outcome(), DISC[28672:32768])
        self.mount.wait_for_event("hang-end", "disc.nrg")

    def test_a_reader_killed_in_a_hang_dies(self):
        self.mount.write_rules({"disc.nrg": {"hang_at": 0, "hang_seconds": LONG_HANG}})
        dd = subprocess.Popen(["dd", f"if={self.mount.file('disc.nrg')}", "of=/dev/null"],
                              stderr=subprocess.DEVNULL)
        self.mount.wait_for_event("hang", "disc.nrg")
        dd.kill()
        try:
            dd.wait(60)
        finally:
            self.mount.write_rules({})
            dd.wait()
        self.assertEqual(dd.returncode, -signal.SIGKILL)
        self.mount.wait_for_event("hang-killed", "disc.nrg")

    def test_a_hang_ends_by_itself_after_its_time(self):
        self.mount.write_rules({"disc.nrg": {"hang_at": 0, "hang_seconds": 0.2, "short_reads": 500}})
        self.assertEqual(InThread(os.pread, self.open(), 4096, 0).outcome(), DISC[:500])
        kinds = [e[0] for e in self.mount.events() if e[0].startswith("hang")]
        self.assertEqual(kinds, ["hang", "hang-end"])

    def test_every_read_past_stall_from_stalls_and_counts_as_a_hang(self):
        self.mount.write_rules({"disc.nrg": {"stall_from": 8192, "stall_seconds": 0.1}})
        fd = self.open()
        self.assertEqual(os.pread(fd, 4096, 0), DISC[:4096])   # short of it: no stall
        for offset in (4096, 8192, 40960):
            self.assertEqual(os.pread(fd, 8192, offset), DISC[offset:offset + 8192])
        stalls = [e[:3] for e in self.mount.events() if e[0] == "hang"]
        self.assertEqual(stalls, [("hang", 4096, 8192), ("hang", 8192, 8192), ("hang", 40960, 8192)])
        self.assertEqual(3, len([e for e in self.mount.events() if e[0] == "hang-end"]))

    def test_a_stall_ends_when_stall_from_leaves_the_rules(self):
        self.mount.write_rules({"disc.nrg": {"stall_from": 0, "stall_seconds": LONG_HANG}})
        stalled = InThread(os.pread, self.open(), 100, 0)
        self.mount.wait_for_event("hang", "disc.nrg")
        self.mount.write_rules({})
        self.assertEqual(stalled.outcome(), DISC[:100])


class VanishTest(unittest.TestCase):

    def test_reads_fail_once_the_file_system_is_gone(self):
        # A share that goes away: the read it was serving and every later one
        # fail, and with no EIO, which a scratch gives.
        with FaultsMount(backing, {"disc.nrg": {"hang_at": 4096, "hang_seconds": LONG_HANG}}) as mount:
            fd = os.open(mount.file("disc.nrg"), os.O_RDONLY)
            try:
                hung = InThread(os.pread, fd, 4096, 4096)
                mount.wait_for_event("hang", "disc.nrg")
                mount.vanish()
                with self.assertRaises(OSError) as caught:
                    hung.outcome()
                self.assertEqual(caught.exception.errno, errno.ECONNABORTED)
                with self.assertRaises(OSError) as caught:
                    os.pread(fd, 100, 0)
                self.assertEqual(caught.exception.errno, errno.ENOTCONN)
            finally:
                try:
                    os.close(fd)   # its flush fails as well
                except OSError:
                    pass
        self.assertFalse(mounted(mount.mountpoint))


class PageCacheTest(MountedTest):
    direct_io = False

    def test_without_direct_io_files_can_be_mapped_and_faults_still_apply(self):
        fd = self.open()
        with mmap.mmap(fd, SIZE, mmap.MAP_SHARED, mmap.PROT_READ) as mapped:
            self.assertEqual(mapped[:], DISC)
        self.mount.write_rules({"disc.nrg": {"fail_from": 0}})
        self.check_reads(self.open(), [(0, 100, EIO)])


class DirectIoTest(MountedTest):

    def test_with_direct_io_the_kernel_keeps_no_pages_to_map(self):
        with self.assertRaises(OSError) as caught:
            mmap.mmap(self.open(), SIZE, mmap.MAP_SHARED, mmap.PROT_READ)
        self.assertEqual(caught.exception.errno, errno.ENODEV)


class UnmountTest(unittest.TestCase):
    """Nothing stays mounted, whatever a test left behind."""

    def check_gone(self, mount):
        self.assertFalse(mounted(mount.mountpoint))
        self.assertFalse(os.path.exists(mount.mountpoint))
        self.assertIsNotNone(mount.process.poll())

    def test_with_a_file_left_open_and_a_read_hung(self):
        with FaultsMount(backing, {"disc.nrg": {"hang_at": 0, "hang_seconds": LONG_HANG}}) as mount:
            left_open = os.open(mount.file("other.nrg"), os.O_RDONLY)
            fd = os.open(mount.file("disc.nrg"), os.O_RDONLY)
            hung = InThread(os.pread, fd, 100, 0)
            mount.wait_for_event("hang", "disc.nrg")
        self.check_gone(mount)
        self.assertEqual(hung.outcome(), DISC[:100])   # the hang was ended, not cut
        # The detached mount's files answer no more.
        with self.assertRaises(OSError) as caught:
            os.pread(left_open, 100, 0)
        self.assertEqual(caught.exception.errno, errno.ENOTCONN)
        os.close(left_open)
        os.close(fd)

    def test_when_the_test_itself_is_killed(self):
        # A test killed while its read hangs, as CTest's timeout kills one.
        child = subprocess.Popen([sys.executable, "-c", """if True:
            import os, sys
            sys.path.insert(0, sys.argv[1])
            from faults_mount import FaultsMount
            mount = FaultsMount(sys.argv[2], {"disc.nrg": {"hang_at": 0, "hang_seconds": %d}}).__enter__()
            print(mount.mountpoint, mount.hang_marker("disc.nrg"), mount.rules_path, flush=True)
            os.read(os.open(mount.file("disc.nrg"), os.O_RDONLY), 100)
            """ % LONG_HANG, HERE, backing], stdout=subprocess.PIPE, text=True)
        mountpoint, marker, rules = child.stdout.readline().split()
        self.addCleanup(shutil.rmtree, os.path.dirname(rules), ignore_errors=True)
        self.addCleanup(self.force_unmount, mountpoint)
        try:
            self.assertTrue(wait_until(lambda: os.path.exists(marker)))
        finally:
            child.kill()
            try:
                child.wait(60)
            except subprocess.TimeoutExpired:
                with open(rules, "w") as f:   # it is stuck in its read: end the hang
                    f.write("{}")
                child.wait()
                self.fail("a test killed in a hung read did not die")
            finally:
                child.stdout.close()
        self.assertTrue(wait_until(lambda: not mounted(mountpoint)))

    def force_unmount(self, mountpoint):
        """What the dead test left, should the file system have outlived it."""
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    words = f.read().split(b"\0")
            except OSError:
                continue
            if any(w.endswith(b"faults_fs.py") for w in words) and mountpoint.encode() in words:
                os.kill(int(pid), signal.SIGKILL)
        if mounted(mountpoint):
            subprocess.run(["fusermount", "-u", "-z", mountpoint])
        os.rmdir(mountpoint)


class FixtureScriptTest(unittest.TestCase):
    """faults_fs.sh as CTest's fixture runs it."""

    def setUp(self):
        self.place = tempfile.mkdtemp(prefix="faults_fs_fixture-")
        self.mountpoint = os.path.join(self.place, "mnt")
        self.addCleanup(self.script, "cleanup", self.mountpoint)
        self.addCleanup(shutil.rmtree, self.place)   # runs after the cleanup above

    def script(self, *args):
        return subprocess.run(["bash", os.path.join(HERE, "faults_fs.sh"), *args],
                              capture_output=True, text=True, timeout=120)

    def test_setup_mounts_and_cleanup_unmounts(self):
        rules = os.path.join(self.place, "rules.json")
        with open(rules, "w") as f:
            f.write('{"disc.nrg": {"fail_from": 100}}')
        setup = self.script("setup", self.mountpoint, backing, rules)
        self.assertEqual(setup.returncode, 0, setup.stderr)
        self.assertTrue(os.path.ismount(self.mountpoint))
        with open(os.path.join(self.mountpoint, "disc.nrg"), "rb", buffering=0) as f:
            self.assertEqual(f.read(SIZE), DISC[:100])
        with open(os.path.join(self.mountpoint + ".faults", "events", "events.log")) as f:
            self.assertIn("short 0", f.read())
        # Set up again over a mount that an earlier run left.
        again = self.script("setup", self.mountpoint, backing)
        self.assertEqual(again.returncode, 0, again.stderr)
        with open(os.path.join(self.mountpoint, "disc.nrg"), "rb") as f:
            self.assertEqual(f.read(), DISC)   # its own rules file, none written yet
        cleanup = self.script("cleanup", self.mountpoint, backing)
        self.assertEqual(cleanup.returncode, 0, cleanup.stderr)
        self.assertFalse(mounted(self.mountpoint))
        self.assertEqual(os.listdir(self.place), ["rules.json"])

    def test_cleanup_while_a_read_hangs(self):
        self.assertEqual(self.script("setup", self.mountpoint, backing).returncode, 0)
        with open(self.mountpoint + ".faults/rules.json", "w") as f:
            json.dump({"disc.nrg": {"hang_at": 0, "hang_seconds": LONG_HANG}}, f)
        fd = os.open(os.path.join(self.mountpoint, "disc.nrg"), os.O_RDONLY)
        self.addCleanup(os.close, fd)
        hung = InThread(os.pread, fd, 100, 0)
        self.assertTrue(wait_until(lambda: os.path.exists(self.mountpoint + ".faults/events/hang-disc.nrg")))
        cleanup = self.script("cleanup", self.mountpoint, backing)
        self.assertEqual(cleanup.returncode, 0, cleanup.stderr)
        self.assertFalse(mounted(self.mountpoint))
        with self.assertRaises(OSError) as caught:   # the file system was killed under it
            hung.outcome()
        self.assertEqual(caught.exception.errno, errno.ECONNABORTED)

    def test_a_setup_that_fails_leaves_nothing_mounted(self):
        missing = self.script("setup", self.mountpoint, os.path.join(self.place, "no such folder"))
        self.assertEqual((missing.returncode, missing.stdout), (1, ""))
        self.assertIn("is not a folder", missing.stderr)
        # Started, and then refused by the file system itself.
        os.mkdir(self.mountpoint)
        with open(os.path.join(self.mountpoint, "in the way"), "w"):
            pass
        refused = self.script("setup", self.mountpoint, backing)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("ended before it mounted; its log:", refused.stderr)
        self.assertIn("mountpoint is not empty", refused.stderr)
        self.assertFalse(mounted(self.mountpoint))
        self.assertNotIn("pid", os.listdir(self.mountpoint + ".faults"))

if __name__ == "__main__":
    unittest.main()
