#!/usr/bin/env python3
"""kelto-extract in scripts and pipelines: pipes, "-", stops while a read or a
write waits, closed descriptors, disks, and write errors with their reasons.

    cli_streams_test.py PROGRAM                      the native build
    cli_streams_test.py --windows PROGRAM EMULATOR   the Windows build, under Wine
"""
import contextlib
import errno
import fcntl
import os
import resource
import signal
import struct
import subprocess
import termios
import threading
import time
import unittest

from cli_support import *

# The marker in block 5 and a tail: a reader that took a short piece of a
# pipe for the image's last block, or lost its block boundaries, shows here.
PIPED_IMAGE = image("....." + "M" + "." * 34, tail=bytes(range(100)))
PIPED_VIDEO = PIPED_IMAGE[5 * BLOCK:]
OLD_OUTPUT = b"somebody's older video" * 400


def feed_slowly(fd, data, piece=1000, pause=0.002):
    """Writes `data` to a pipe in pieces smaller than a block, pausing after
    each, so that the reader finds the pipe empty and gets one piece per read;
    then closes the pipe."""
    try:
        for at in range(0, len(data), piece):
            os.write(fd, data[at:at + piece])
            time.sleep(pause)
    finally:
        os.close(fd)


def run_fed(args, data, **kwargs):
    """Runs the program with `data` arriving slowly on its standard input."""
    read_end, write_end = os.pipe()
    feeder = threading.Thread(target=feed_slowly, args=(write_end, data))
    feeder.start()
    try:
        return run(args, stdin=read_end, **kwargs)
    finally:
        os.close(read_end)
        feeder.join()


def bytes_in_pipe(fd):
    """How many bytes wait in the pipe or FIFO that `fd` is an end of."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


class Folder(InFolder):
    prefix = "cli_streams_"


def write_huge_image(path):
    """A sparse image far larger than a pipe holds, its marker in block 0."""
    write_sparse(path, 64 << 20, {0: block(0, "M")})


class StandardStreams(Folder):
    def test_piped_image_in_pieces_smaller_than_a_block(self):
        # A marker past the first block is missed by a search that loses the
        # block boundaries; one in block 0 has the copy cut short at the first
        # short read. "/dev/stdin" is the same pipe by a path.
        images = [(PIPED_IMAGE, PIPED_VIDEO), (image("M" + "." * 39, b"end"), None)]
        sources = ["-"] if program.windows else ["-", "/dev/stdin"]
        for data, video_bytes in images:
            for source in sources:
                with self.subTest(source=source, marker_block=5 if video_bytes else 0):
                    video = self.path("video.vob")
                    result = run_fed([source, program_path(video)], data, cwd=self.dir)
                    err = messages(result.stderr)
                    self.assertEqual(0, result.returncode, err)
                    self.assertEqual(video_bytes or data, read_file(video))
                    self.assertFalse(os.path.exists(self.path("-")), "a file called - was made")
                    os.remove(video)

    def test_the_final_line_tells_what_a_pipe_delivered(self):
        # A pipe has no position to ask: what its reads delivered is counted.
        result = run_fed(["-", program_path(self.path("video.vob"))], image("." * 2048), cwd=self.dir)
        err = messages(result.stderr)
        self.assertEqual(1, result.returncode, err)
        self.assertTrue(final_line(err).startswith(sizes("прочитано 4,0 МиБ | ")), err)

    def test_the_final_line_tells_how_much_was_written(self):
        # Whatever the output: a pipe, a pipe whose reader leaves early, a
        # full device. Each final line says how much was copied, not a speed alone.
        self.write("image.nrg", PIPED_IMAGE)
        image_path = program_path(self.path("image.nrg"))
        rows = [("a pipe", "cat >/dev/null", 0, sizes("скопировано 70,0 КиБ")),
                ("a reader that leaves early", "head -c 100 >/dev/null", 6, "скопировано "),
                ("a full device", None, 6, sizes("скопировано 0 Б"))]
        for name, reader, code, said in rows:
            with self.subTest(name):
                if reader is None:
                    with open("/dev/full", "wb") as full:
                        result = run([image_path, "-"], stdout=full)
                    err = messages(result.stderr)
                    returned = result.returncode
                else:
                    child = subprocess.Popen(command([image_path, "-"]), stdin=subprocess.DEVNULL,
                                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                    consumer = subprocess.Popen(["sh", "-c", reader], stdin=child.stdout)
                    child.stdout.close()
                    try:
                        err = messages(child.communicate(timeout=60)[1])
                        consumer.wait(timeout=60)
                    finally:
                        end_all(child, consumer)
                    returned = child.returncode
                self.assertEqual(code, returned, err)
                final = [line for line in err.splitlines() if "прошло" in line]
                self.assertEqual(1, len(final), err)
                self.assertIn(said, final[0])

    def test_a_device_that_tells_no_position_counts_what_it_delivered(self):
        # /dev/zero seeks to 0 whatever was read: the reads' own count is shown.
        if program.windows:
            self.skipTest("a Linux signal does not reach a Windows program under Wine as a stop")
        child = subprocess.Popen(command(["/dev/zero", self.path("video.vob")]), stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            time.sleep(0.5)
            child.send_signal(signal.SIGINT)
            err = messages(child.communicate(timeout=30)[1])
        finally:
            end_all(child)
        self.assertEqual(stopped(signal.SIGINT), child.returncode, err)
        self.assertRegex(final_line(err), r"^прочитано [1-9]")

    def test_dash_is_standard_input_and_output(self):
        # args (run in the folder), whether the image comes on standard input,
        # what standard output must carry, and the file that must hold the video
        rows = [
            (["-", "video.vob"], True, b"", "video.vob"),
            (["image.nrg", "-"], False, PIPED_VIDEO, None),
            (["-", "-"], True, PIPED_VIDEO, None),
            (["./-", "video.vob"], False, b"", "video.vob"),
            (["image.nrg", "./-"], False, b"", "-"),
        ]
        self.write("image.nrg", PIPED_IMAGE)
        for args, fed, shown, holder in rows:
            with self.subTest(args=args):
                if os.path.exists(self.path("video.vob")):
                    os.remove(self.path("video.vob"))
                # A file called "-" is there unless the run is to make it.
                if holder == "-":
                    os.remove(self.path("-"))
                else:
                    self.write("-", PIPED_IMAGE)
                if fed:
                    result = run_fed(args, PIPED_IMAGE, cwd=self.dir)
                else:
                    result = run(args, cwd=self.dir)
                err = messages(result.stderr)
                self.assertEqual(0, result.returncode, err)
                # Bytes as they are, also on Windows: no line ends translated.
                self.assertEqual(shown, result.stdout)
                if holder is not None:
                    self.assertEqual(PIPED_VIDEO, read_file(self.path(holder)))
                if holder != "-":
                    self.assertEqual(PIPED_IMAGE, read_file(self.path("-")), "the file called - changed")
                # Messages stay on standard error: here its one final line.
                self.assertEqual(1, len(err.splitlines()), err)
                self.assertIn("прошло", err)

    def test_standard_output_needs_no_force(self):
        # An existing file that the shell has opened, as `> file` does.
        self.write("image.nrg", PIPED_IMAGE)
        self.write("old.vob", OLD_OUTPUT)
        with open(self.path("old.vob"), "wb") as shell_opened:
            result = run([program_path(self.path("image.nrg")), "-"], stdout=shell_opened, cwd=self.dir)
        self.assertEqual(0, result.returncode, messages(result.stderr))
        self.assertEqual(PIPED_VIDEO, read_file(self.path("old.vob")))
        self.assertFalse(os.path.exists(self.path("-")), "a file called - was made")

    def test_a_standard_stream_that_is_the_image(self):
        # The image opened by the shell as standard output (appended to, or
        # read and written in place) or as standard input, with the image's
        # path for the other file. A file size limit ends a run that would
        # otherwise append the image to itself until the disk is full.
        rows = [
            ("append to it", ["-q", "image.nrg", "-"], "stdout", os.O_WRONLY | os.O_APPEND),
            ("write it in place", ["-q", "image.nrg", "-"], "stdout", os.O_RDWR),
            ("read it as the image", ["-q", "-f", "-", "image.nrg"], "stdin", os.O_RDONLY),
        ]
        limited = file_size_limit(4 * len(PIPED_IMAGE))
        for name, args, stream, flags in rows:
            with self.subTest(name):
                self.write("image.nrg", PIPED_IMAGE)
                args = [program_path(self.path(a)) if a == "image.nrg" else a for a in args]
                shell_opened = os.open(self.path("image.nrg"), flags)
                try:
                    result = run(args, cwd=self.dir, preexec_fn=limited, **{stream: shell_opened})
                finally:
                    os.close(shell_opened)
                err = messages(result.stderr)
                self.assertEqual(4, result.returncode, err)
                # Wine tells no volume for a handle inherited from the host,
                # only the file's number: refused as what may be the image.
                self.assertIn(MAYBE_IMAGE if program.windows else IS_IMAGE, err)
                self.assertEqual(PIPED_IMAGE, read_file(self.path("image.nrg")), "the image was changed")

    def test_appending_counts_only_this_runs_bytes(self):
        # `>> old.vob`: the descriptor stands at 0 until its first write lands
        # at the end. The file size limit ends the run 5096 bytes on.
        old = b"\x11" * 1000000
        self.write("image.nrg", PIPED_IMAGE)
        rows = [(None, PIPED_VIDEO, sizes("скопировано 70,0 КиБ"), None),
                (len(old) + 5096, PIPED_VIDEO[:5096], sizes("скопировано 4,9 КиБ"), written(5096))]
        for limit, added, copied, said in rows:
            with self.subTest(limit=limit):
                self.write("old.vob", old)
                # As the shell opens it: unlike Python's "ab", no seek to the end.
                shell_opened = os.open(self.path("old.vob"), os.O_WRONLY | os.O_APPEND)
                try:
                    result = run([program_path(self.path("image.nrg")), "-"], stdout=shell_opened,
                                 preexec_fn=file_size_limit(limit))
                finally:
                    os.close(shell_opened)
                err = messages(result.stderr)
                self.assertEqual(0 if limit is None else 6, result.returncode, err)
                self.assertEqual(old + added, read_file(self.path("old.vob")))
                # The final line counts what the copier wrote, on both platforms.
                self.assertIn(copied, err)
                if program.windows:
                    # A Windows handle does not tell that the host appends
                    # through it: the file's own count is not told then, but
                    # never a wrong one.
                    self.assertTrue(said is None or said in err or "записано " not in err, err)
                elif said is not None:
                    self.assertIn(said, err)


class Stops(Folder):
    """A stop while a read or a write waits on another program."""

    # The signals sent in a row, and the one that must end the program: the first.
    SIGNALS = [
        ([signal.SIGINT], signal.SIGINT),
        ([signal.SIGTERM], signal.SIGTERM),
        ([signal.SIGTERM, signal.SIGTERM], signal.SIGTERM),  # as `timeout` does
        ([signal.SIGINT, signal.SIGINT], signal.SIGINT),
        ([signal.SIGHUP], signal.SIGHUP),  # the terminal closed, the ssh session gone
        ([signal.SIGHUP, signal.SIGTERM], signal.SIGHUP),
    ]

    def setUp(self):
        if program.windows:
            self.skipTest("a Windows program cannot end a ReadFile or WriteFile blocked on a pipe")
        super().setUp()

    def stop(self, child, signals):
        for number in signals:
            child.send_signal(number)
        try:
            err = messages(child.communicate(timeout=20)[1])
        except subprocess.TimeoutExpired:
            end_all(child)
            self.fail(f"still running 20 s after {signals}")
        return err

    def test_stop_while_the_output_fifo_is_full(self):
        # The FIFO's reader never reads: once the FIFO is full, the write waits for ever.
        self.write("image.nrg", image("M" + "." * 99))
        fifo = self.path("fifo.vob")
        os.mkfifo(fifo)
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        capacity = fcntl.fcntl(reader, fcntl.F_GETPIPE_SZ)
        try:
            for signals, ending in self.SIGNALS:
                with self.subTest(signals=[signal.Signals(n).name for n in signals]):
                    child = subprocess.Popen([program.path, self.path("image.nrg"), fifo],
                                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                             stderr=subprocess.PIPE)
                    # poll() calls a pipe full with less than a block's room left.
                    self.assertTrue(wait_until(lambda: bytes_in_pipe(reader) >= capacity - BLOCK, 30))
                    err = self.stop(child, signals)
                    self.assertEqual(stopped(ending), child.returncode, err)
                    self.assertIn(f"{quoted(fifo)}: {STOPPED_STREAM}", err)
                    os.read(reader, capacity)
        finally:
            os.close(reader)

    def test_a_stop_ends_a_shell_loop_around_the_program(self):
        # Ctrl-C at a terminal reaches the whole foreground group: the shell
        # and the program. The program tidies up and ends by the signal, so
        # that the shell stops its loop rather than start the next run.
        huge = self.path("huge.nrg")
        write_sparse(huge, 16 << 30, {0: block(0, "M")})
        loop = 'for n in 1 2 3; do "$0" -q "$1" "out$n.vob"; done; echo "the loop went on"'
        shell = subprocess.Popen(["bash", "-c", loop, program.path, huge], cwd=self.dir, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        try:
            first = self.path("out1.vob")
            self.assertTrue(wait_until(lambda: os.path.exists(first) and os.path.getsize(first) >= 4 << 20, 60))
            os.killpg(shell.pid, signal.SIGINT)
            out, err = shell.communicate(timeout=30)
        finally:
            end_all(shell)
        self.assertEqual(-signal.SIGINT, shell.returncode, err)
        self.assertNotIn(b"the loop went on", out)
        self.assertFalse(os.path.exists(self.path("out2.vob")), "the loop started the next run")
        self.assertIn(STOPPED, messages(err))

    def test_stop_while_the_image_fifo_waits_for_its_writer(self):
        # The open itself waits; the stop is told of the image, and no output is made.
        fifo = self.path("image.fifo")
        os.mkfifo(fifo)
        video = self.path("video.vob")
        child = subprocess.Popen([program.path, fifo, video], stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        time.sleep(0.5)
        err = self.stop(child, [signal.SIGTERM])
        self.assertEqual(stopped(signal.SIGTERM), child.returncode, err)
        self.assertIn(f"{quoted(fifo)}: {STOPPED_BEFORE_VIDEO}", err)
        self.assertNotIn(video, err)
        self.assertFalse(os.path.exists(video))

    def test_stop_while_the_image_pipe_is_empty(self):
        # The writer has put in three blocks, none a marker, and then waits:
        # the read waits for ever. -f over an existing output, named directly
        # and through a link: it must be kept as it was; a new output goes.
        os.symlink("video.vob", self.path("link.vob"))
        for output in ["video.vob", "link.vob", "new.vob"]:
            for signals, ending in [s for s in self.SIGNALS if len(s[0]) == 1]:
                with self.subTest(output=output, signal=signal.Signals(signals[0]).name):
                    self.write("video.vob", OLD_OUTPUT)
                    read_end, write_end = os.pipe()
                    child = subprocess.Popen([program.path, "-f", "/dev/stdin", self.path(output)],
                                             stdin=read_end, stdout=subprocess.DEVNULL,
                                             stderr=subprocess.PIPE)
                    os.close(read_end)
                    try:
                        os.write(write_end, image("..."))
                        self.assertTrue(wait_until(lambda: bytes_in_pipe(write_end) == 0, 30))
                        err = self.stop(child, signals)
                    finally:
                        os.close(write_end)
                    self.assertEqual(stopped(ending), child.returncode, err)
                    self.assertEqual(OLD_OUTPUT, read_file(self.path("video.vob")))
                    self.assertEqual("video.vob", os.readlink(self.path("link.vob")))
                    self.assertIn(STOPPED_BEFORE_VIDEO, err)
                    if output == "new.vob":
                        self.assertFalse(os.path.exists(self.path(output)), "the empty output is left behind")
                        self.assertIn(REMOVED, err)
                    else:
                        self.assertIn(UNCHANGED, err)


def in_group(group=0):
    """A preexec_fn: the program joins process group `group`, or leads a new
    one, as the programs of one pipeline do: a Ctrl-C reaches all at once."""
    return lambda: os.setpgid(0, group)


class StopsThatEndThePipe(Folder):
    def test_ctrl_c_that_also_ends_the_program_at_the_pipes_other_end(self):
        # The program at the other end dies of the same Ctrl-C, so its end
        # of the pipe closes just as the stop comes: that is the stop, not
        # the image's end or a write error. Under Wine the console's handler
        # starts only after the pipe has ended.
        self.write("marker.bin", block(0, "M"))
        huge = self.path("huge.nrg")
        write_huge_image(huge)
        video = self.path("video.vob")
        feeding = "cat marker.bin; while :; do head -c 65536 /dev/zero; sleep 0.05; done"
        reading = "while :; do dd bs=4096 count=1 of=/dev/null 2>/dev/null; sleep 0.05; done"
        # the phase, the program's args, the other end's shell command (on
        # its input or its output), when to press, what must be said
        rows = [
            ("the copy", ["-", program_path(video)], "input", feeding,
             lambda: os.path.exists(video) and os.path.getsize(video) >= 1 << 20, STOPPED),
            ("the search", ["-", program_path(video)], "input", "exec sleep 60",
             lambda: os.path.exists(video), STOPPED_BEFORE_VIDEO),
            ("the output", ["-q", program_path(huge), "-"], "output", reading, None, STOPPED_STREAM),
        ]
        for phase, args, side, other_end, ready, said in rows:
            with self.subTest(phase):
                if os.path.exists(video):
                    os.remove(video)
                if side == "input":
                    other = subprocess.Popen(["sh", "-c", other_end], cwd=self.dir, stdout=subprocess.PIPE,
                                             preexec_fn=in_group())
                    child = subprocess.Popen(command(args), stdin=other.stdout, stdout=subprocess.DEVNULL,
                                             stderr=subprocess.PIPE, preexec_fn=in_group(other.pid))
                    other.stdout.close()
                    group = other.pid
                else:
                    child = subprocess.Popen(command(args), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                             stderr=subprocess.PIPE, preexec_fn=in_group())
                    other = subprocess.Popen(["sh", "-c", other_end], stdin=child.stdout,
                                             preexec_fn=in_group(child.pid))
                    child.stdout.close()
                    group = child.pid
                try:
                    if ready is not None:
                        self.assertTrue(wait_until(ready, 60), "never ready")
                    time.sleep(1)  # the copy or the wait under way
                    os.killpg(group, signal.SIGINT)
                    err = messages(child.communicate(timeout=30)[1])
                finally:
                    end_all(child, other)
                self.assertEqual(stopped(signal.SIGINT), child.returncode, err)
                self.assertIn(said, err)
                if phase == "the copy":
                    self.assertEqual(0, os.path.getsize(video) % BLOCK, "a block cut short at the pipe's end")


class ConsoleStops(Folder):
    """Ctrl+C typed into a Windows console, where a blocked write cannot be ended."""

    def test_a_second_ctrl_c_removes_the_runs_empty_output(self):
        if not program.windows:
            self.skipTest("POSIX ends a blocked read at the first signal (see Stops)")
        # The image's writer ignores Ctrl-C and sends nothing: the read waits
        # for ever. Standard error is read, or a full pipe nobody reads, in
        # which the program's last words wait for ever too.
        video = self.path("video.vob")
        for stalled in [False, True]:
            with self.subTest(stalled_messages=stalled):
                read_end, stderr = full_pipe() if stalled else (None, subprocess.PIPE)
                writer = subprocess.Popen(["sh", "-c", 'trap "" INT; exec sleep 60'], stdout=subprocess.PIPE,
                                          preexec_fn=in_group())
                child = subprocess.Popen(command(["-q", "-", program_path(video)]), stdin=writer.stdout,
                                         stdout=subprocess.DEVNULL, stderr=stderr, preexec_fn=in_group(writer.pid))
                writer.stdout.close()
                if stalled:
                    os.close(stderr)
                try:
                    self.assertTrue(wait_until(lambda: os.path.exists(video), 60))
                    time.sleep(1)
                    os.killpg(writer.pid, signal.SIGINT)
                    time.sleep(1)  # the first press only asks the copier, which waits in ReadFile, to stop
                    self.assertIsNone(child.poll(), "the first Ctrl+C ended the program")
                    os.killpg(writer.pid, signal.SIGINT)
                    err = "" if stalled else messages(child.communicate(timeout=30)[1])
                    child.wait(timeout=30)
                finally:
                    end_all(child, writer)
                    if stalled:
                        os.close(read_end)
                self.assertEqual(130, child.returncode, err)
                self.assertFalse(os.path.exists(video), "the run's empty output is left behind")
                if not stalled:
                    self.assertIn(f"kelto-extract: {ENDED_AT_ONCE}\n"
                                  f"kelto-extract: {quoted(program_path(video))}: {REMOVED}\n", err)

    def test_a_second_ctrl_c_ends_a_write_blocked_on_a_pipe(self):
        if not program.windows:
            self.skipTest("POSIX ends a blocked write at the first signal (see Stops)")
        write_huge_image(self.path("huge.nrg"))
        # Standard output a pipe that nobody reads; the console on a terminal.
        read_end, write_end = os.pipe()
        try:
            with on_terminal(command(["-q", program_path(self.path("huge.nrg")), "-"]), ("stdin", "stderr"),
                             raw_output=False, stdout=write_end, start_new_session=True) as (child, terminal):
                os.close(write_end)
                capacity = fcntl.fcntl(read_end, fcntl.F_GETPIPE_SZ)
                self.assertTrue(wait_until(lambda: bytes_in_pipe(read_end) >= capacity - BLOCK, 60))
                os.write(terminal.master, b"\x03")
                time.sleep(1)  # the first press only asks the copier, which waits in WriteFile, to stop
                self.assertIsNone(child.poll(), "the first Ctrl+C ended the program")
                os.write(terminal.master, b"\x03")
                code = child.wait(timeout=30)
        finally:
            os.close(read_end)
        self.assertEqual(130, code)


class Terminals(Folder):
    def test_a_terminal_is_neither_the_video_nor_the_image_unless_forced(self):
        # args, the stream that is the terminal, the exit code, what is said
        video = self.path("video.vob")
        rows = [
            (["IMAGE", "-"], "stdout", 4, NOT_WRITTEN_TO_TERMINAL),
            (["-", "VIDEO"], "stdin", 3, NOT_READ_FROM_TERMINAL),
            (["-f", "IMAGE", "-"], "stdout", 0, None),
        ]
        self.write("image.nrg", PIPED_IMAGE)
        paths = {"IMAGE": program_path(self.path("image.nrg")), "VIDEO": program_path(video)}
        for args, stream, code, said in rows:
            with self.subTest(args=args):
                with on_terminal(command([paths.get(a, a) for a in args]), (stream,),
                                 stderr=subprocess.PIPE) as (child, terminal):
                    err = messages(child.communicate(timeout=60)[1])
                shown = terminal.bytes_shown()
                self.assertEqual(code, child.returncode, err)
                self.assertFalse(os.path.exists(video), "an output was made")
                if said is None:
                    # A Windows console draws what it is given rather than keep its bytes.
                    if not program.windows:
                        self.assertTrue(PIPED_VIDEO[:64] in shown, "no video on the terminal with -f")
                else:
                    self.assertIn(f"{quoted('-')}: ", err)
                    self.assertIn(said, err)
                    self.assertFalse(START_CODE in shown, "video on the terminal")


def full_pipe():
    """A pipe already full, whose reader never reads: its read end and write end."""
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    try:
        while True:
            os.write(write_end, b"x" * 4096)
    except BlockingIOError:
        pass
    os.set_blocking(write_end, True)
    return read_end, write_end


class StalledMessages(Folder):
    """A stop while nobody reads standard error: a full pipe, a terminal paused with Ctrl-S."""

    def test_a_stop_ends_the_run_when_its_messages_cannot_be_written(self):
        if program.windows:
            self.skipTest("in a Windows console a second Ctrl+C ends a run whose messages wait")
        huge = self.path("huge.nrg")
        write_sparse(huge, 16 << 30, {0: block(0, "M")})
        self.write("novideo.nrg", image("...."))
        video = self.path("video.vob")
        # what stalls, the image, when the terminal is paused, the signal, the exit code
        rows = [
            ("a full pipe, the stop in the copy", huge, None, signal.SIGINT, stopped(signal.SIGINT)),
            ("a terminal paused in the copy", huge, "copying", signal.SIGINT, stopped(signal.SIGINT)),
            # The run is over at once, and waits for its first line to be
            # drawn: the stop ends that wait, and ends the run by its signal,
            # as a stop at any step does, so that a loop around it stops.
            ("a terminal paused from the start, the stop after the run", self.path("novideo.nrg"), "at once",
             signal.SIGTERM, stopped(signal.SIGTERM)),
        ]
        for name, source, paused, number, code in rows:
            with self.subTest(name):
                if os.path.exists(video):
                    os.remove(video)
                with contextlib.ExitStack() as running:
                    args = [program.path, source, video]
                    terminal = None
                    if paused is None:
                        read_end, stderr = full_pipe()
                        running.callback(os.close, read_end)
                        child = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                                 stderr=stderr)
                        running.callback(end_all, child)
                        os.close(stderr)
                    else:
                        # Ctrl-S: the terminal takes no more, from the start or once the line is drawn.
                        child, terminal = running.enter_context(on_terminal(args, paused=paused == "at once"))
                    if paused == "copying":
                        self.assertTrue(wait_until(lambda: b"%" in terminal.shown, 30), "no live line")
                        os.write(terminal.master, b"\x13")
                    if paused == "at once":
                        time.sleep(1)  # long done with the search
                    else:
                        self.assertTrue(wait_until(lambda: os.path.exists(video) and
                                                   os.path.getsize(video) >= 4 << 20, 30))
                        time.sleep(0.5)  # the live line's next write now waits
                    child.send_signal(number)
                    returned = child.wait(timeout=10)
                self.assertEqual(code, returned)
                if paused != "at once":
                    self.assertEqual(0, os.path.getsize(video) % BLOCK)
                else:
                    self.assertFalse(os.path.exists(video), "the run's empty output is left behind")


class RefusedThread(Folder):
    def test_no_thread_for_the_live_line(self):
        # The live line's thread is refused (no process of its own to be had
        # for the user): the run copies without it and ends with one line.
        if program.windows:
            self.skipTest("Wine gives no way to refuse a Windows program its threads")
        os.chmod(self.dir, 0o777)
        self.write("image.nrg", PIPED_IMAGE)
        video = self.path("video.vob")

        def no_threads():
            if os.geteuid() == 0:  # root is not held to the limit: run as nobody
                os.setgid(65534)
                os.setuid(65534)
            resource.setrlimit(resource.RLIMIT_NPROC, (1, 1))

        # LeakSanitizer's check at the exit needs a thread of its own too.
        env = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        probe = subprocess.run([program.path, "--version"], preexec_fn=no_threads, env=env, capture_output=True)
        if probe.returncode != 0:
            self.skipTest("the program cannot run as an unprivileged user here: " + probe.stderr.decode())
        with on_terminal([program.path, self.path("image.nrg"), video], preexec_fn=no_threads,
                         env=env) as (child, terminal):
            code = child.wait(timeout=60)
        shown = terminal.text()
        self.assertEqual(0, code, shown)
        self.assertEqual(PIPED_VIDEO, read_file(video))
        self.assertNotIn("terminate", shown)
        self.assertEqual(1, len(shown.splitlines()), shown)
        self.assertTrue(shown.startswith("100%"), shown)


class OutputTakenMeanwhile(Folder):
    def test_only_the_runs_own_empty_file_is_removed(self):
        # The run creates video.vob and searches a pipe that holds no video;
        # meanwhile another program writes a video into that file, puts
        # another file at its path, or removes it. When the search ends the
        # run must remove nothing but its own file, still empty.
        self.write("other.nrg", PIPED_IMAGE)
        video = self.path("video.vob")

        def another_run():
            # Refused: the file is this run's while it runs, and stays its own.
            result = run(["-f", "-q", program_path(self.path("other.nrg")), program_path(video)])
            self.assertEqual(4, result.returncode, messages(result.stderr))

        def write_into():
            with open(video, "r+b") as f:
                f.write(PIPED_VIDEO)

        def replace():
            self.write("new.vob", PIPED_VIDEO)
            os.replace(self.path("new.vob"), video)

        # what happens meanwhile, what the path holds afterwards (None: nothing), whether the run removed it
        rows = [
            ("another run with -f is refused", another_run, None, True),
            ("another program writes into it", write_into, PIPED_VIDEO, False),
            ("another file put at its path", replace, PIPED_VIDEO, False),
            ("removed by another program", lambda: os.remove(video), None, False),
        ]
        for name, meanwhile, left, removed in rows:
            with self.subTest(name):
                read_end, write_end = os.pipe()
                child = subprocess.Popen(command(["-q", "-", program_path(video)]), stdin=read_end,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                os.close(read_end)
                try:
                    os.write(write_end, image("..."))
                    self.assertTrue(wait_until(lambda: os.path.exists(video) and bytes_in_pipe(write_end) == 0))
                    meanwhile()
                finally:
                    os.close(write_end)
                err = messages(child.communicate(timeout=60)[1])
                self.assertEqual(1, child.returncode, err)
                self.assertIn(NO_VIDEO, err)
                self.assertEqual(removed, REMOVED in err, err)
                if left is None:
                    self.assertFalse(os.path.exists(video))
                else:
                    self.assertEqual(left, read_file(video))
                    os.remove(video)


class OutputHeldForTheRun(Folder):
    def fed_run(self, args):
        # The run searches a pipe that holds no video yet.
        read_end, write_end = os.pipe()
        child = subprocess.Popen(command(args), stdin=read_end, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        os.close(read_end)
        os.write(write_end, image("..."))
        self.assertTrue(wait_until(lambda: bytes_in_pipe(write_end) == 0))
        return child, write_end

    def test_an_output_put_elsewhere_meanwhile_is_said(self):
        # Another program renames a file over the output while the run
        # searches: once the video is found the run sees it, writes nothing
        # into the old file, which no path names any more, and says so.
        video = self.path("video.vob")
        for existing in [True, False]:
            with self.subTest(existing=existing):
                if existing:
                    self.write("video.vob", OLD_OUTPUT)
                elif os.path.exists(video):
                    os.remove(video)
                child, write_end = self.fed_run((["-f"] if existing else []) + ["-", program_path(video)])
                try:
                    self.assertTrue(wait_until(lambda: os.path.exists(video)))
                    self.write("other.vob", b"another program's file")
                    os.replace(self.path("other.vob"), video)
                    os.write(write_end, PIPED_VIDEO)
                finally:
                    os.close(write_end)
                err = messages(child.communicate(timeout=60)[1])
                self.assertEqual(6, child.returncode, err)
                self.assertIn(f"{quoted(program_path(video))}: файл заменён или удалён во время поиска видео", err)
                self.assertIn(sizes("скопировано 0 Б"), final_line(err))
                self.assertEqual(b"another program's file", read_file(video))

    def test_a_second_run_on_the_same_output_is_refused(self):
        # The first run holds the output while it searches a pipe; a second
        # run with -f on it is refused at once, and the first one's video
        # is all that the file holds.
        self.write("image.nrg", PIPED_IMAGE)
        self.write("video.vob", OLD_OUTPUT)
        video = program_path(self.path("video.vob"))
        first, write_end = self.fed_run(["-f", "-q", "-", video])
        try:
            second = run(["-f", "-q", program_path(self.path("image.nrg")), video])
            os.write(write_end, PIPED_VIDEO[:BLOCK * 3])
        finally:
            os.close(write_end)
        err = messages(first.communicate(timeout=60)[1])
        self.assertEqual(4, second.returncode, messages(second.stderr))
        self.assertIn(BUSY, messages(second.stderr))
        self.assertEqual(0, first.returncode, err)
        self.assertEqual(PIPED_VIDEO[:BLOCK * 3], read_file(self.path("video.vob")))


class Descriptors(Folder):
    def test_closed_standard_descriptors(self):
        # Closed by the caller: the output must not be opened as one of them
        # and receive the progress line.
        if program.windows:
            # What the program then writes to its standard error reaches the
            # server's request pipe, and can leave the server waiting for
            # ever for the rest of a request: no Windows program has such streams.
            self.skipTest("Wine's start-up takes closed descriptors 1 and 2 for its connection to its server")
        self.write("image.nrg", PIPED_IMAGE)
        for closing in ["<&- 2>&-", ">&- 2>&-", "<&- >&- 2>&-"]:
            with self.subTest(closing=closing):
                video = self.path("video.vob")
                if os.path.exists(video):
                    os.remove(video)
                result = run_redirected(closing, [program_path(self.path("image.nrg")), program_path(video)])
                self.assertEqual(0, result.returncode)
                self.assertEqual(PIPED_VIDEO, read_file(video))

    def test_a_closed_stream_named_by_dash(self):
        # "-" for a stream the caller closed fails as the system fails a
        # closed descriptor, rather than read or write the placeholder that
        # stands in for it.
        if program.windows:
            self.skipTest("Wine's start-up takes closed descriptors 0 and 1 for its own files")
        self.write("image.nrg", PIPED_IMAGE)
        video = self.path("video.vob")
        bad = os.strerror(errno.EBADF)
        rows = [
            (["image.nrg", "-"], ">&-", 4, f"{quoted('-')}: {WRITE_OPEN_FAILED}: {bad}"),
            (["-", "video.vob"], "<&-", 3, f"{quoted('-')}: {READ_OPEN_FAILED}: {bad}"),
            (["--help"], ">&-", 6, f"kelto-extract: {OUTPUT_FAILED}: {bad}"),
            (["--version"], ">&-", 6, f"kelto-extract: {OUTPUT_FAILED}: {bad}"),
        ]
        for args, closing, code, said in rows:
            with self.subTest(args=args, closing=closing):
                result = run_redirected(closing, args, cwd=self.dir, env=dict(os.environ, LC_ALL="C"))
                err = messages(result.stderr)
                self.assertEqual(code, result.returncode, err)
                self.assertIn(said, err)
                self.assertFalse(os.path.exists(video), "an output was made")


class Disks(Folder):
    def test_a_disk_is_replaced_only_with_force(self):
        if os.geteuid() != 0:
            self.skipTest("a loop device needs root")
        backing = self.path("disk.img")
        self.write("disk.img", b"\x5a" * (1 << 20))
        made = subprocess.run(["losetup", "--find", "--show", backing], capture_output=True, text=True)
        if made.returncode != 0:
            self.skipTest("no loop device to be had: " + made.stderr.strip())
        device = made.stdout.strip()
        self.write("image.nrg", PIPED_IMAGE)
        image_path = program_path(self.path("image.nrg"))
        try:
            result = run([image_path, program_path(device)])
            self.assertEqual(4, result.returncode)
            self.assertIn(EXISTS, messages(result.stderr))
            self.assertEqual(b"\x5a" * (1 << 20), read_file(device))

            result = run(["-f", image_path, program_path(device)])
            self.assertEqual(0, result.returncode, messages(result.stderr))
            written = read_file(device)
            self.assertEqual(PIPED_VIDEO, written[:len(PIPED_VIDEO)])
            self.assertEqual(b"\x5a" * (len(written) - len(PIPED_VIDEO)), written[len(PIPED_VIDEO):])
        finally:
            subprocess.run(["losetup", "--detach", device])


    def test_a_loop_device_over_the_image_is_the_image(self):
        # A loop device reads and writes the very bytes of the file behind
        # it: as the output it would overwrite the image, as the image it
        # would be emptied by its own output, and two over one file are one.
        if program.windows:
            self.skipTest("a Windows program cannot ask what file a loop device stands for")
        if os.geteuid() != 0:
            self.skipTest("a loop device needs root")
        self.write("image.nrg", PIPED_IMAGE)
        image_path = self.path("image.nrg")
        devices = []
        try:
            for _ in range(2):
                made = subprocess.run(["losetup", "--find", "--show", image_path], capture_output=True, text=True)
                if made.returncode != 0:
                    self.skipTest("no loop device to be had: " + made.stderr.strip())
                devices.append(made.stdout.strip())
            rows = [
                [image_path, devices[0]],
                ["-f", image_path, devices[0]],
                ["-f", devices[0], image_path],
                ["-f", devices[0], devices[1]],
            ]
            for args in rows:
                with self.subTest(args=args):
                    result = run(args)
                    err = messages(result.stderr)
                    self.assertEqual(4, result.returncode, err)
                    self.assertIn(f"{quoted(args[-1])}: {IS_IMAGE}\n", err)
                    self.assertEqual(PIPED_IMAGE, read_file(image_path), "the image was changed")
        finally:
            for device in devices:
                subprocess.run(["losetup", "--detach", device])


class WriteErrors(Folder):
    def test_a_short_write_tells_its_reason(self):
        # The file size limit cuts the third block's write short; the rest,
        # written again, fails with the reason. A Windows program has no
        # SIGXFSZ to ignore, so for Wine the test ignores it on its behalf.
        limit = 2 * BLOCK + 1000
        self.write("image.nrg", PIPED_IMAGE)
        video = self.path("video.vob")
        limited = file_size_limit(limit, ignore_signal=program.windows)
        result = run([program_path(self.path("image.nrg")), program_path(video)], preexec_fn=limited,
                     env=dict(os.environ, LC_ALL="C") if not program.windows else None)
        err = messages(result.stderr)
        self.assertEqual(6, result.returncode, err)
        # Wine turns EFBIG into an error of its own choosing.
        reason = ": " + os.strerror(errno.EFBIG) + "\n" if not program.windows else ": "
        self.assertIn(f"{WRITE_FAILED}{reason}", err)
        self.assertEqual(PIPED_VIDEO[:limit], read_file(video))
        self.assertIn(written(limit), err)

    def test_a_file_whose_first_write_fails_is_removed(self):
        # Nothing could be written to the file the run made: it goes, as when
        # no video is found. A file that was there before stays, emptied.
        self.write("image.nrg", PIPED_IMAGE)
        rows = [("a file size limit of 0", False, False), ("-f over a file, a limit of 0", False, True),
                ("a full disk", True, False)]
        for name, full_disk, existing in rows:
            with self.subTest(name):
                if full_disk and os.geteuid() != 0:
                    self.skipTest("mounting a small disk needs root")
                folder = self.path("disk")
                os.mkdir(folder)
                mounted = full_disk and subprocess.run(
                    ["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", folder]).returncode == 0
                try:
                    if full_disk:
                        self.assertTrue(mounted, "no small disk to be had")
                        fill_up(os.path.join(folder, "filler"))
                    video = os.path.join(folder, "video.vob")
                    if existing:
                        with open(video, "wb") as out:
                            out.write(OLD_OUTPUT)
                    result = run((["-f"] if existing else []) +
                                 [program_path(self.path("image.nrg")), program_path(video)],
                                 preexec_fn=file_size_limit(None if full_disk else 0))
                    err = messages(result.stderr)
                    self.assertEqual(6, result.returncode, err)
                    self.assertIn(f"{quoted(program_path(video))}: {WRITE_FAILED}: ", err)
                    if existing:
                        self.assertEqual(b"", read_file(video))
                        self.assertNotIn(REMOVED, err)
                    else:
                        self.assertFalse(os.path.exists(video), "the empty output is left behind")
                        self.assertIn(f"{quoted(program_path(video))}: {REMOVED}", err)
                finally:
                    if mounted:
                        subprocess.run(["umount", folder])
                    subprocess.run(["rm", "-rf", folder])

    def test_help_and_version_on_a_full_device(self):
        for args in [["--help"], ["--version"]]:
            with self.subTest(args=args):
                with open("/dev/full", "wb") as full:
                    result = run(args, stdout=full)
                self.assertEqual(6, result.returncode)
                self.assertIn(f"kelto-extract: {OUTPUT_FAILED}: ", messages(result.stderr))


def fill_up(path):
    """Writes to `path` until the disk it is on has no room left."""
    with open(path, "wb", buffering=0) as out:
        try:
            while True:
                out.write(b"\0" * 65536)
        except OSError as e:
            if e.errno != errno.ENOSPC:
                raise
        try:
            while True:
                out.write(b"\0")
        except OSError as e:
            if e.errno != errno.ENOSPC:
                raise


class BrokenPipes(Folder):
    """A reader that goes away: `| head -c 100`, `2>&1 | true`."""

    def test_a_reader_that_goes_away(self):
        write_huge_image(self.path("huge.nrg"))
        self.write("image.nrg", PIPED_IMAGE)
        self.write("novideo.nrg", image("...."))
        huge, image_path, novideo = (program_path(self.path(n)) for n in ["huge.nrg", "image.nrg", "novideo.nrg"])
        video = self.path("video.vob")
        env = dict(os.environ, LC_ALL="C") if not program.windows else None
        broken = os.strerror(errno.EPIPE) if not program.windows else ""

        # The video to standard output, its reader gone after 100 bytes.
        child = subprocess.Popen(command(["-q", huge, "-"]), stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        self.assertEqual(100, len(child.stdout.read(100)))
        child.stdout.close()
        err = messages(child.stderr.read())
        child.wait(timeout=60)
        self.assertEqual(6, child.returncode, err)
        self.assertIn(f"{quoted('-')}: {WRITE_FAILED}: {broken}", err)

        # Messages to a pipe whose reader has gone: dropped, the outcome kept.
        rows = [
            ("the video copied", [image_path, program_path(video)], 0, PIPED_VIDEO),
            ("no video, the new output removed", [novideo, program_path(video)], 1, None),
            ("--help", ["--help"], 6, None),
        ]
        for name, args, code, left in rows:
            with self.subTest(name):
                read_end, write_end = os.pipe()
                os.close(read_end)
                try:
                    result = subprocess.run(command(args), stdin=subprocess.DEVNULL, stdout=write_end,
                                            stderr=write_end, timeout=120)
                finally:
                    os.close(write_end)
                self.assertEqual(code, result.returncode)
                if left is None:
                    self.assertFalse(os.path.exists(video), "the empty output is left behind")
                else:
                    self.assertEqual(left, read_file(video))
                    os.remove(video)


if __name__ == "__main__":
    main()
