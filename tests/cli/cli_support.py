"""What the tests of the real kelto-extract share: the program, test images,
runs, and a terminal to run it on.

A test script takes PROGRAM for the native build, or --windows PROGRAM EMULATOR
for the Windows build under Wine, and hands them to main().
"""
import contextlib
import fcntl
import os
import pty
import random
import re
import resource
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

BLOCK = 2048
START_CODE = b"\x00\x00\x01\xba"

# The program's messages, as they reach a UTF-8 reader (no-break spaces as
# plain ones: see messages()).
READ_OPEN_FAILED = "не удалось открыть образ"
WRITE_OPEN_FAILED = "не удалось открыть файл видео"
FILES_MISSING = "не указаны образ и файл видео"
VIDEO_MISSING = "не указан файл видео"
READ_FAILED = "ошибка чтения"
WRITE_FAILED = "ошибка записи"
OUTPUT_FAILED = "ошибка вывода"  # --help or --version
NO_VIDEO = "в образе не найдено видео"
REMOVED = "пустой файл видео удалён"
EXISTS = "файл уже есть"
USE_FORCE = "Чтобы заменить его, укажите -f."
UNCHANGED = "файл не изменён"
IS_IMAGE = "это сам образ"
MAYBE_IMAGE = "возможно, это сам образ"
BROKEN_LINK = "это ссылка, которая не ведёт к файлу"
UNKNOWN_OPTION = "неизвестный параметр"
EXTRA_ARGUMENT = "лишний аргумент"
STOPPED = "копирование остановлено"
STOPPED_BEFORE_VIDEO = "поиск видео остановлен"
STOPPED_STREAM = STOPPED  # what a pipe or a socket took is not known: "передано", not "записано"
SKIP_BAD_NEEDS_FILE = "с --skip-bad образ читается только из файла"
BUSY = "сейчас пишет другая программа"
ENDED_AT_ONCE = "повторное нажатие Ctrl+C: программа завершена сразу"
# The words for a terminal differ by platform ("терминал", "консоль"); these do not.
NOT_WRITTEN_TO_TERMINAL = "не выводится"
NOT_READ_FROM_TERMINAL = "не читается"
NBSP = "\u00a0"
SEE_HELP = "the platform's hint to the help"  # a stand-in in tables: see_help() is the text


class ProgramUnderTest:
    path = None
    emulator = []   # Wine's runner, for the Windows build
    windows = False


program = ProgramUnderTest()


def grouped(count):
    """A count as messages give it: its digits in groups of three, "9 433 088"."""
    return f"{count:,}".replace(",", " ")


def written(count, verb="записано"):
    """What a run that ended early says it left in a file, "записано 5 096 байт",
    or handed over to a pipe (verb "передано")."""
    few = count % 10 in (2, 3, 4) and count % 100 not in (12, 13, 14)
    return f"{verb} {grouped(count)} {'байта' if few else 'байт'}"


def final_line(err):
    """The last line of standard error without the opening that names the
    program and the output, which it has where standard error is no terminal."""
    last = err.splitlines()[-1]
    opening = re.match(r'kelto-extract: («[^»]*»|"[^"]*"): ', last)
    return last[opening.end():] if opening else last


def see_help():
    """The hint after a mistake: the platform's way to the help."""
    return "Подробнее: kelto-extract.exe /?" if program.windows else "Подробнее: kelto-extract --help"


def sizes(text):
    """`text` with sizes in the program's units: КиБ, МиБ, ГиБ natively; on
    Windows КБ, МБ, ГБ and байт, as Explorer shows them."""
    if not program.windows:
        return text
    text = re.sub(r"(\d) Б\b", r"\1 байт", text)
    return text.replace("КиБ", "КБ").replace("МиБ", "МБ").replace("ГиБ", "ГБ").replace("ТиБ", "ТБ")


def stopped(signal_number):
    """How a run stopped by `signal_number` ends, as its caller sees it: by
    that signal natively, as dd and cp do (Python's returncode is then minus
    the signal; a shell shows 128 plus it); with 130 under Wine, for the
    Ctrl+C of a console, which is no signal."""
    return 130 if program.windows else -signal_number


def block(n, kind="."):
    """Block n of a test image: bytes of its own, a marker only when asked."""
    data = bytearray(random.Random(n).randbytes(BLOCK))
    data[0] = 0xFF
    if kind == "M":
        data[0:4] = START_CODE
    if kind == "o":  # the start code, but not at the block's start
        data[4:8] = START_CODE
        data[1024:1028] = START_CODE
    return bytes(data)


def image(layout, tail=b""):
    return b"".join(block(i, kind) for i, kind in enumerate(layout)) + tail


def program_path(path):
    """A host path as the program under test spells it (Wine's drive Z: is the root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\") if program.windows else path


def messages(raw, no_break_spaces=False):
    """What the program wrote to a file or a pipe, as text: UTF-8 natively; on
    Windows the console's code page (866 in the Russian locale) with CRLF.
    Counts and sizes keep their words with a no-break space; the tests read
    them as plain ones unless `no_break_spaces` (the unit tests of the
    formats check them)."""
    text = raw.decode("cp866").replace("\r\n", "\n") if program.windows else raw.decode("utf-8")
    return text if no_break_spaces else text.replace(NBSP, " ")


def quoted(text):
    """A path as messages to a file or a pipe quote it: code page 866 has no «»."""
    return f'"{text}"' if program.windows else f"«{text}»"


def command(args):
    return program.emulator + [program.path] + args


def run(args, **kwargs):
    kwargs.setdefault("stdin", subprocess.DEVNULL)
    kwargs.setdefault("stdout", subprocess.PIPE)
    return subprocess.run(command(args), stderr=subprocess.PIPE, timeout=120, **kwargs)


def run_redirected(redirections, args, **kwargs):
    """Runs the program through sh with `redirections` (such as "<&- 2>&-") applied to it."""
    return subprocess.run(["sh", "-c", 'exec "$@" ' + redirections, "sh"] + command(args),
                          capture_output=True, timeout=120, **kwargs)


def file_size_limit(limit, ignore_signal=True):
    """A preexec_fn: the program runs under a file size limit of `limit` bytes
    (None: no limit). With `ignore_signal` SIGXFSZ is ignored for it, which a
    Windows program under Wine cannot do itself; natively the program must."""
    def limited():
        if limit is None:
            return
        if ignore_signal:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return limited


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def write_sparse(path, size, pieces):
    """A sparse file of `size` bytes: `pieces` ({offset: bytes}) and zeros elsewhere."""
    with open(path, "wb") as out:
        for offset, data in pieces.items():
            out.seek(offset)
            out.write(data)
        out.truncate(size)


class InFolder(unittest.TestCase):
    """A test with a folder of its own in the current one, removed afterwards."""
    prefix = "cli_"

    def setUp(self):
        self.dir = tempfile.mkdtemp(dir=os.getcwd(), prefix=self.prefix)

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.dir])

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as out:
            out.write(data)



def end_all(*processes):
    """Kills what is still running of `processes`, and reaps them all."""
    for p in processes:
        if p.poll() is None:
            p.kill()
        p.wait()


def wait_until(condition, timeout=60):
    """Polls `condition` until it holds; False if it never did within `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.005)
    return True


class Terminal:
    """A pseudo-terminal whose output is gathered while a program runs on it."""

    def __init__(self, raw_output):
        self.master, self.slave = pty.openpty()
        attributes = termios.tcgetattr(self.slave)
        if raw_output:  # every carriage return seen is then the program's own
            attributes[1] &= ~termios.OPOST
        termios.tcsetattr(self.slave, termios.TCSANOW, attributes)
        # Wide enough that no message is wrapped.
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 250, 0, 0))
        self.shown = bytearray()
        self.reader = threading.Thread(target=self._gather)
        self.closed = False

    def start(self):
        os.close(self.slave)
        self.reader.start()

    def _gather(self):
        while True:
            try:
                piece = os.read(self.master, 4096)
            except OSError:  # the terminal's last writer has gone
                break
            if not piece:
                break
            self.shown += piece

    def bytes_shown(self):
        """All that the terminal showed, once the program has gone."""
        if not self.closed:
            self.reader.join(timeout=30)
            os.close(self.master)
            self.closed = True
        return bytes(self.shown)

    def text(self):
        return self.bytes_shown().decode("utf-8").replace(NBSP, " ")


@contextlib.contextmanager
def on_terminal(args, streams=("stderr",), raw_output=True, paused=False, **popen_kwargs):
    """Runs `args` with `streams` on a pseudo-terminal of their own, the other
    standard streams on /dev/null unless `popen_kwargs` names them; `paused`
    stops the terminal's output (Ctrl-S) before the program starts. Yields the
    process and the terminal; whatever the test does, the process is ended
    and reaped and the terminal closed afterwards."""
    terminal = Terminal(raw_output)
    if paused:
        os.write(terminal.master, b"\x13")
    std = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    std.update({stream: terminal.slave for stream in streams})
    std.update(popen_kwargs)
    try:
        child = subprocess.Popen(args, **std)
    except BaseException:
        os.close(terminal.slave)
        os.close(terminal.master)
        raise
    terminal.start()
    try:
        yield child, terminal
    finally:
        end_all(child)
        terminal.bytes_shown()


def console_text(shown):
    """What Wine's console drew, without its cursor movements: blanks as blanks."""
    shown = re.sub(r"\x1b\[(\d*)C", lambda m: " " * int(m.group(1) or 1), shown)
    return re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", shown)


def interrupted_run(args, ready):
    """Runs the program with its progress on a terminal, as a user does, and
    stops it once `ready(what the terminal has shown)` holds: natively by
    SIGINT, under Wine by Ctrl+C typed into its console. Returns the exit code
    and the terminal's text."""
    if program.windows:
        running = on_terminal(command(args), ("stdin", "stdout", "stderr"), raw_output=False,
                              start_new_session=True)
    else:
        running = on_terminal(command(args))
    with running as (child, terminal):
        if program.windows:
            interrupt = lambda: os.write(terminal.master, b"\x03")
        else:
            interrupt = lambda: child.send_signal(signal.SIGINT)
        wait_until(lambda: child.poll() is not None or ready(bytes(terminal.shown)))
        interrupt()
        child.wait(timeout=60)
    return child.returncode, console_text(terminal.text())


def main():
    args = sys.argv[1:]
    if args and args[0] == "--windows":
        program.windows = True
        args = args[1:]
    program.path, program.emulator = os.path.abspath(args[0]), args[1:]
    unittest.main(argv=[sys.argv[0], "-v"])
