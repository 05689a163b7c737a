#!/usr/bin/env python3
"""Every ending of kelto-extract tells the truth: a stop is seen at every step
from the first byte read to the exit, what the program says afterwards is
true of what is on disk, and the last line of every ending says how much was
written, at any terminal width. Also the refusals whose reason must be the
true one: a file that another run writes, a name that is no folder, a name
that comes from a descriptor.

    cli_endings_test.py PROGRAM                      the native build
    cli_endings_test.py --windows PROGRAM EMULATOR   the Windows build, under Wine
"""
import fcntl
import os
import shutil
import signal
import struct
import subprocess
import sys
import termios
import time
import unittest

from cli_support import *

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "faults_fs"))
import faults_mount  # noqa: E402

OLD_VIDEO = b"an older video of somebody's" * 80000  # over 2 MB
DISC = image("..M" + "." * 1200)
DISC_VIDEO = DISC[2 * BLOCK:]
EMPTIED = "файл очищен, а видео в нём нет"
STOPPED_AFTER_COPY = "видео скопировано целиком, но программа остановлена"
TAKEN_DURING_SEARCH = "файл заменён или удалён во время поиска видео"
NOT_A_FOLDER = "это не папка"
NEEDS_IMAGE_NAME = "у образа из канала нет имени для файла видео"


def bytes_in_pipe(fd):
    """How many bytes wait in the pipe that `fd` is an end of."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def last_line(err):
    """The last line that the run wrote, what the terminal or the reader last sees."""
    return err.rstrip("\n").split("\n")[-1].split("\r")[-1]


def traced_child(tracer):
    """The program that strace started, once it has."""
    found = []

    def started():
        found[:] = subprocess.run(["ps", "-o", "pid=", "--ppid", str(tracer.pid)], capture_output=True,
                                  text=True).stdout.split()
        return bool(found)
    wait_until(started, 30)
    return int(found[0])


class Folder(InFolder):
    prefix = "cli_endings_"


@unittest.skipIf(shutil.which("strace") is None, "no strace (bash scripts/setup.sh installs it)")
class HeldCalls(Folder):
    """A signal that lands while a call on the output is held (strace delays
    its entry), natively: the moments a stop was once missed at."""

    def held(self, call, args, signal_number, ready):
        video = self.path("video.vob")
        tracer = subprocess.Popen(["strace", "-f", "-qq", "-o", "/dev/null", "-P", video, "-e", f"trace={call}",
                                   "-e", f"inject={call}:delay_enter=3000000", program.path] + args + [video],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            child = traced_child(tracer)
            self.assertTrue(wait_until(ready, 30))
            time.sleep(1)  # well inside the held call
            os.kill(child, signal_number)
            err = messages(tracer.communicate(timeout=60)[1])
        finally:
            end_all(tracer)
        return tracer.returncode, err

    def test_a_stop_while_the_old_file_is_emptied(self):
        # The file is emptied when the stop comes: it says so, never that
        # the old video is as it was or that nothing happened to it.
        if program.windows:
            self.skipTest("strace holds a Linux program's calls")
        self.write("disc.nrg", DISC)
        self.write("video.vob", OLD_VIDEO)
        code, err = self.held("ftruncate", ["-f", self.path("disc.nrg")], signal.SIGTERM, lambda: True)
        self.assertEqual(stopped(signal.SIGTERM), code, err)
        self.assertEqual(0, os.path.getsize(self.path("video.vob")))
        self.assertIn(EMPTIED, err)

    def test_a_stop_during_the_last_close(self):
        # The video is whole, but the run ends as stopped, so that a loop
        # around it stops too.
        if program.windows:
            self.skipTest("strace holds a Linux program's calls")
        self.write("disc.nrg", DISC)
        video = self.path("video.vob")
        code, err = self.held("close", [self.path("disc.nrg")], signal.SIGINT,
                              lambda: os.path.exists(video) and os.path.getsize(video) == len(DISC_VIDEO))
        self.assertEqual(stopped(signal.SIGINT), code, err)
        self.assertEqual(DISC_VIDEO, read_file(video))
        self.assertIn(STOPPED_AFTER_COPY, err)
        self.assertIn("скопировано", last_line(err))


class LastLine(Folder):
    """Whatever ended the run, its last line says how much was written."""

    def test_at_any_terminal_width(self):
        if program.windows:
            self.skipTest("Wine's console keeps its own width")
        self.write("disc.nrg", DISC)
        for columns in [10, 2]:
            with self.subTest(columns=columns):
                video = self.path(f"video{columns}.vob")
                with on_terminal([program.path, self.path("disc.nrg"), video]) as (child, terminal):
                    fcntl.ioctl(terminal.master, termios.TIOCSWINSZ, struct.pack("HHHH", 50, columns, 0, 0))
                    self.assertEqual(0, child.wait(timeout=60))
                shown = terminal.text()
                self.assertIn(sizes("скопировано 2,3 МиБ"), last_line(shown), repr(shown))

    def test_after_a_failure_or_a_stop(self):
        # A reader that went away, a full device, --skip-bad past unreadable
        # blocks, a stop while a stalled pipe holds the write: each ends with
        # its message, and then the line that says how much was written.
        self.write("disc.nrg", DISC)
        disc = program_path(self.path("disc.nrg"))
        child = subprocess.Popen(command([disc, "-"]), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        reader = subprocess.Popen(["head", "-c", "1"], stdin=child.stdout, stdout=subprocess.DEVNULL)
        child.stdout.close()
        try:
            err = messages(child.communicate(timeout=60)[1])
        finally:
            end_all(child, reader)
        rows = [("a reader that went away", child.returncode, 6, err)]
        with open("/dev/full", "wb") as full:
            result = run([disc, "-"], stdout=full)
        rows.append(("a full device", result.returncode, 6, messages(result.stderr)))
        for name, code, expected, err in rows:
            with self.subTest(name):
                self.assertEqual(expected, code, err)
                self.assertIn("скопировано ", last_line(err), err)
                self.assertIn(WRITE_FAILED, err)

    def test_a_stop_while_a_stalled_pipe_holds_the_write(self):
        if program.windows:
            self.skipTest("a Linux signal does not reach a Windows program under Wine as a stop")
        self.write("disc.nrg", DISC)
        read_end, write_end = os.pipe()
        child = subprocess.Popen([program.path, self.path("disc.nrg"), "-"], stdin=subprocess.DEVNULL,
                                 stdout=write_end, stderr=subprocess.PIPE)
        os.close(write_end)
        try:
            time.sleep(1)  # the pipe is full and nobody reads it
            child.send_signal(signal.SIGINT)
            err = messages(child.communicate(timeout=30)[1])
        finally:
            os.close(read_end)
            end_all(child)
        self.assertEqual(stopped(signal.SIGINT), child.returncode, err)
        self.assertIn(STOPPED_STREAM, err)
        self.assertRegex(last_line(err), r"скопировано [1-9]")


class DamagedMedia(Folder):
    """On the project's failing FUSE mirror."""

    @classmethod
    def setUpClass(cls):
        ok, why = faults_mount.available()
        if not ok:
            raise unittest.SkipTest(why)

    def setUp(self):
        super().setUp()
        self.backing = self.path("backing")
        os.mkdir(self.backing)
        os.mkdir(self.path("mnt"))
        self.mount = faults_mount.FaultsMount(self.backing, mountpoint=self.path("mnt"))
        self.mount.mount()

    def tearDown(self):
        self.mount.unmount()
        super().tearDown()

    def test_an_unreadable_short_tail_is_told_by_its_bytes(self):
        # Its 104 bytes were written as zeros, not a block of them.
        with open(os.path.join(self.backing, "disc.nrg"), "wb") as out:
            out.write(image("M" + "." * 20, tail=b"\x55" * 104))
        self.mount.write_rules({"disc.nrg": {"fail_from": 21 * BLOCK}})
        video = self.path("video.vob")
        result = run(["--skip-bad", program_path(self.mount.file("disc.nrg")), program_path(video)])
        err = messages(result.stderr)
        self.assertEqual(7, result.returncode, err)
        self.assertEqual(21 * BLOCK + 104, os.path.getsize(video))
        self.assertIn(sizes("(104 Б)"), err)
        self.assertIn("скопировано ", last_line(err))

    def test_an_output_removed_during_the_search_gets_nothing(self):
        # The search hangs a moment before the video; meanwhile another
        # program removes the output. Once the video is found the run sees
        # that, and writes nothing into the file that no path names any more.
        with open(os.path.join(self.backing, "disc.nrg"), "wb") as out:
            out.write(image("." * 600 + "M" + "." * 600))
        # Past the image's first bytes, which Wine reads as it opens a file.
        self.mount.write_rules({"disc.nrg": {"hang_at": 300 * BLOCK, "hang_seconds": 2}})
        video = self.path("video.vob")
        self.write("video.vob", OLD_VIDEO)
        child = subprocess.Popen(command(["-f", program_path(self.mount.file("disc.nrg")), program_path(video)]),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            self.mount.wait_for_event("hang", "disc.nrg")
            os.remove(video)
            err = messages(child.communicate(timeout=60)[1])
        finally:
            end_all(child)
        self.assertEqual(6, child.returncode, err)
        self.assertIn(TAKEN_DURING_SEARCH, err)
        self.assertIn(sizes("скопировано 0 Б"), last_line(err))
        self.assertFalse(os.path.exists(video))


class TrueReasons(Folder):
    def test_a_file_that_another_run_writes(self):
        # The first run holds its output while it waits for the rest of a
        # pipe; a second run on the same file is told that, with -f and
        # without it, rather than that the file is there.
        video = self.path("video.vob")
        read_end, write_end = os.pipe()
        first = subprocess.Popen(command(["-q", "-", program_path(video)]), stdin=read_end,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        os.close(read_end)
        try:
            os.write(write_end, DISC[:8 * BLOCK])
            self.assertTrue(wait_until(lambda: os.path.exists(video) and os.path.getsize(video) > 0, 30))
            self.write("disc.nrg", DISC)
            for force in [[], ["-f"]]:
                with self.subTest(force=force):
                    second = run(force + [program_path(self.path("disc.nrg")), program_path(video)])
                    err = messages(second.stderr)
                    self.assertEqual(4, second.returncode, err)
                    self.assertIn(BUSY, err)
                    self.assertNotIn(EXISTS, err)
        finally:
            os.close(write_end)
            first.communicate(timeout=60)
            end_all(first)

    def test_a_file_named_as_a_folder(self):
        # "y.vob/" where y.vob is a file: it is there, but it is no folder.
        self.write("disc.nrg", DISC)
        self.write("y.vob", OLD_VIDEO)
        separator = "\\" if program.windows else "/"
        result = run([program_path(self.path("disc.nrg")), program_path(self.path("y.vob")) + separator])
        err = messages(result.stderr)
        self.assertEqual(4, result.returncode, err)
        self.assertIn(NOT_A_FOLDER, err)
        self.assertEqual(OLD_VIDEO, read_file(self.path("y.vob")))

    def test_a_descriptors_name_is_no_name_for_a_video(self):
        if program.windows:
            self.skipTest("/dev/stdin and /proc are Linux's")
        self.write("disc.nrg", DISC)
        folder = self.path("out")
        os.mkdir(folder)
        for image_path in ["/dev/stdin", "/proc/self/fd/0", "<(cat disc.nrg)"]:
            with self.subTest(image=image_path):
                result = subprocess.run(["bash", "-c", f'exec "$0" {image_path} out < disc.nrg', program.path],
                                        cwd=self.dir, capture_output=True, timeout=60)
                err = messages(result.stderr)
                self.assertEqual(2, result.returncode, err)
                self.assertIn(NEEDS_IMAGE_NAME, err)
                self.assertEqual([], os.listdir(folder))

    def test_a_backslash_of_a_name_is_told_from_an_escape(self):
        if program.windows:
            self.skipTest("on Windows a backslash separates")
        result = run([self.path("a\\eb")] + ["video.vob"], cwd=self.dir)
        err = messages(result.stderr)
        self.assertEqual(3, result.returncode, err)
        self.assertIn("a\\\\eb»", err)
        result = run([self.path("a\x1bb")] + ["video.vob"], cwd=self.dir)
        self.assertIn("a\\eb»", messages(result.stderr))


class PipeSearch(Folder):
    def test_a_stop_once_the_video_has_come_down_a_pipe(self):
        # 208 KiB are in the pipe, the video from its block 3, and the writer
        # waits: the video has come, so the stop is a stop of the copy, and
        # the whole blocks that came are in the file.
        if program.windows:
            self.skipTest("a Linux signal does not reach a Windows program under Wine as a stop")
        data = image("...M" + "." * 100)
        video = self.path("video.vob")
        read_end, write_end = os.pipe()
        child = subprocess.Popen([program.path, "-", video], stdin=read_end, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE)
        os.close(read_end)
        try:
            os.write(write_end, data)
            self.assertTrue(wait_until(lambda: bytes_in_pipe(write_end) == 0, 30))
            time.sleep(0.5)  # the run waits for more
            child.send_signal(signal.SIGINT)
            err = messages(child.communicate(timeout=30)[1])
        finally:
            os.close(write_end)
            end_all(child)
        self.assertEqual(stopped(signal.SIGINT), child.returncode, err)
        self.assertIn(STOPPED, err)
        self.assertNotIn(STOPPED_BEFORE_VIDEO, err)
        self.assertEqual(data[3 * BLOCK:], read_file(video))


if __name__ == "__main__":
    main()
