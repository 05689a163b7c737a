#!/usr/bin/python3
"""A FUSE mirror of a folder whose reads fail as a scratched disc or a dead share does.

    /usr/bin/python3 faults_fs.py BACKING MOUNTPOINT [--rules FILE] [--events DIR]
                                  [--no-direct-io] [--lifeline FD]

It stays in the foreground until the mount point is unmounted, or until the
pipe FD gives end of file: the test that holds its other end is gone, however
it ended, and the mount goes with it. It needs Debian's python3-fuse, which
only the system's /usr/bin/python3 has.

FILE holds JSON: for a file's path under the mount point ("disc.nrg",
"sub/disc.nrg"), what goes wrong when it is read. It is read again at every
open(), so a test changes the faults between runs without remounting; a file
already open keeps the rules it was opened with. No FILE, or none there yet,
means no faults.

    {"disc.nrg": {"fail_from": 8192, "fail_to": 10240, "fails_before_success": 2},
     "late.nrg": {"end_at": 4096},
     "share.nrg": {"hang_at": 0, "hang_seconds": 30},
     "tired.nrg": {"stall_from": 8388608, "stall_seconds": 10},
     "slow.nrg": {"short_reads": 1000},
     "scratched.nrg": {"bad_ranges": [[8192, 12288], [40960, 43008]], "fail_seconds": 0.05,
                       "log_reads": true}}

- fail_from, fail_to: bytes in [fail_from, fail_to) cannot be read (no fail_to:
  to the end). A read that starts inside fails with EIO; one that starts before
  and reaches in returns the bytes before fail_from, as a drive does at a bad
  sector. fails_before_success: the first N reads of this open that start
  inside fail, and the range reads fine from then on (a sector a retry saves).
- end_at: reads at or past it return no bytes, while the size stays the full one.
- hang_at, hang_seconds: a read that covers hang_at waits that long before it
  answers. Taking hang_at out of the rules ends a hang under way, and a
  reader that is killed meanwhile gets EINTR (and dies) at once.
- stall_from, stall_seconds: every read that reaches stall_from or past it
  waits stall_seconds before it answers, as a drive that struggles with
  each command does; it ends, is logged and is marked as a hang does (taking
  stall_from out of the rules ends a stall under way), so that counting the
  hang events counts the requests that a reader made there.
- short_reads: no read returns more than this many bytes (and never none
  before the end).
- bad_ranges: a list of [from, to) byte ranges that cannot be read, in any
  order. A read that touches any byte of one fails whole with EIO, wherever
  it starts, as a drive fails a command that covers a bad sector; the bytes
  before the range come only by a read that stops short of it. Every such
  read fails, however often it is tried.
- fail_seconds: a read that fails (by fail_from or bad_ranges) waits this
  long before it answers EIO, as a drive that retries a bad sector does.
  Reads that succeed answer at once.
- log_reads: true logs every read that reaches the file system, as it comes,
  with the size the kernel asked for: what a program's reads become.

The rules count what reaches the file system: with direct_io (the default) the
kernel passes each read on as the program asked for it, cut into pieces of at
most 128 KiB (the first ending at a page of the program's buffer), and stops
at a piece that comes back short or failed, so the program sees the same;
a piece of a long read that starts right at fail_from counts as a try, and
one that touches a bad range fails whole, so that the program gets the
pieces before it (or EIO, for the first).
Without direct_io the page cache reads whole pages ahead of the program, and
takes a short answer for the file's end.

A Windows program under Wine (8.0) sees less: Wine repeats a short read of a
regular file until the buffer is full, so short_reads does not reach it; a
bad range reaches it as a ReadFile cut short at fail_from and, inside it, as
ERROR_NOT_READY (21); end_at as a ReadFile of 0 bytes (the end of the file).

DIR gets a line in DIR/events.log for each open and each fault served,
"KIND OFFSET SIZE NAME" with SIZE what the read asked for (KIND: open, eio,
short, end, hang, hang-end, hang-killed, and under log_reads read for every
read; an eio is logged once its fail_seconds are over, so that counting them
counts the failed reads), and an empty file DIR/hang-NAME ("/" in NAME as
"_") when a read starts to hang, so that a test waits for the hang rather
than sleeping.
"""
import argparse
import errno
import json
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

import fuse

fuse.fuse_python_api = (0, 2)

WHOLE_NUMBERS = ("fail_from", "fail_to", "fails_before_success", "end_at", "hang_at", "stall_from", "short_reads")
# The keys that give a number of seconds, and the key each goes with.
SECONDS = {"hang_seconds": "hang_at", "stall_seconds": "stall_from"}


def load_rules(path):
    """The rules file as {name: rule}; ValueError says what is wrong with it."""
    try:
        with open(path) as f:
            text = f.read()
    except FileNotFoundError:
        return {}
    rules = json.loads(text) if text.strip() else {}
    if not isinstance(rules, dict):
        raise ValueError("the rules must be an object of file names")
    for name, rule in rules.items():
        if not isinstance(rule, dict):
            raise ValueError(f"{name}: a rule must be an object")
        # A misspelt key would otherwise quietly give a test no fault at all.
        unknown = set(rule) - set(WHOLE_NUMBERS) - set(SECONDS) - {"bad_ranges", "fail_seconds", "log_reads"}
        if unknown:
            raise ValueError(f"{name}: unknown keys {sorted(unknown)}")
        for key in WHOLE_NUMBERS:
            if key in rule and (type(rule[key]) is not int or rule[key] < 0):
                raise ValueError(f"{name}: {key} must be a whole number")
        if "short_reads" in rule and rule["short_reads"] == 0:
            raise ValueError(f"{name}: short_reads must be above 0")
        for seconds, at in SECONDS.items():
            if (at in rule) != (seconds in rule):
                raise ValueError(f"{name}: {at} and {seconds} go together")
            if seconds in rule and (type(rule[seconds]) not in (int, float) or rule[seconds] < 0):
                raise ValueError(f"{name}: {seconds} must be a number of seconds")
        if ("fail_to" in rule or "fails_before_success" in rule) and "fail_from" not in rule:
            raise ValueError(f"{name}: fail_to and fails_before_success need fail_from")
        if "fail_to" in rule and rule["fail_to"] <= rule["fail_from"]:
            raise ValueError(f"{name}: fail_to must be above fail_from")
        if "bad_ranges" in rule:
            ranges = rule["bad_ranges"]
            if type(ranges) is not list or not all(
                    type(r) is list and len(r) == 2 and all(type(n) is int and n >= 0 for n in r) for r in ranges):
                raise ValueError(f"{name}: bad_ranges must be a list of [from, to] byte pairs")
            for bad_from, bad_to in ranges:
                if bad_to <= bad_from:
                    raise ValueError(f"{name}: bad_ranges: {bad_to} must be above {bad_from}")
        if "fail_seconds" in rule:
            if type(rule["fail_seconds"]) not in (int, float) or rule["fail_seconds"] < 0:
                raise ValueError(f"{name}: fail_seconds must be a number of seconds")
            if "fail_from" not in rule and "bad_ranges" not in rule:
                raise ValueError(f"{name}: fail_seconds needs fail_from or bad_ranges")
        if "log_reads" in rule and type(rule["log_reads"]) is not bool:
            raise ValueError(f"{name}: log_reads must be true or false")
    return rules


class Handle:
    """One open file: its descriptor in the backing folder and the rule it was opened with."""

    def __init__(self, fd, rule, direct_io):
        self.fd = fd
        self.rule = rule
        self.failures = 0
        self.lock = threading.Lock()
        self.direct_io = direct_io   # python-fuse hands these two to the kernel
        self.keep_cache = False


class FaultsFS(fuse.Fuse):

    def __init__(self, backing, rules_path, events, direct_io, *args, **kw):
        super().__init__(*args, **kw)
        self.backing = backing
        self.rules_path = rules_path
        self.events = events
        self.direct_io = direct_io

    def _real(self, path):
        return os.path.join(self.backing, path.lstrip("/"))

    def _event(self, kind, name, offset=0, size=0):
        if not self.events:
            return
        if kind == "hang":
            open(os.path.join(self.events, "hang-" + name.replace("/", "_")), "w").close()
        # One write of one line: the threads' lines never mix.
        fd = os.open(os.path.join(self.events, "events.log"), os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
        try:
            os.write(fd, f"{kind} {offset} {size} {name}\n".encode())
        finally:
            os.close(fd)

    def _rule(self, name):
        if not self.rules_path:
            return {}
        return load_rules(self.rules_path).get(name, {})

    # The mirror.

    def getattr(self, path):
        return os.lstat(self._real(path))

    def readdir(self, path, offset):
        for name in [".", ".."] + os.listdir(self._real(path)):
            yield fuse.Direntry(name)

    def readlink(self, path):
        return os.readlink(self._real(path))

    def statfs(self):
        return os.statvfs(self.backing)

    def truncate(self, path, size):
        os.truncate(self._real(path), size)

    def unlink(self, path):
        os.unlink(self._real(path))

    def mkdir(self, path, mode):
        os.mkdir(self._real(path), mode)

    def rmdir(self, path):
        os.rmdir(self._real(path))

    def rename(self, old, new):
        os.rename(self._real(old), self._real(new))

    def chmod(self, path, mode):
        os.chmod(self._real(path), mode)

    def utimens(self, path, accessed, modified):
        os.utime(self._real(path), ns=(accessed.tv_sec * 10**9 + accessed.tv_nsec,
                                       modified.tv_sec * 10**9 + modified.tv_nsec))

    def open(self, path, flags):
        name = path.lstrip("/")
        try:
            rule = self._rule(name)
        except ValueError as e:
            # Loud: a test whose rules cannot be read must not pass without its faults.
            print(f"faults_fs: {self.rules_path}: {e}", file=sys.stderr, flush=True)
            return -errno.EINVAL
        handle = Handle(os.open(self._real(path), flags), rule, self.direct_io)
        self._event("open", name)
        return handle

    def create(self, path, flags, mode):
        return Handle(os.open(self._real(path), flags | os.O_CREAT, mode), {}, self.direct_io)

    def release(self, path, flags, fh):
        os.close(fh.fd)

    def write(self, path, data, offset, fh):
        return os.pwrite(fh.fd, data, offset)

    def ftruncate(self, path, size, fh):
        os.ftruncate(fh.fd, size)

    def fsync(self, path, datasync, fh):
        os.fsync(fh.fd)

    # The faults.

    def read(self, path, size, offset, fh):
        name = path.lstrip("/")
        rule = fh.rule
        end = offset + size
        if rule.get("log_reads"):
            self._event("read", name, offset, size)
        if "hang_at" in rule and offset <= rule["hang_at"] < end:
            self._hang(name, offset, size, "hang_at", rule["hang_seconds"])
        if "stall_from" in rule and rule["stall_from"] < end:
            self._hang(name, offset, size, "stall_from", rule["stall_seconds"])
        if "end_at" in rule:
            if offset >= rule["end_at"]:
                self._event("end", name, offset, size)
                return b""
            end = min(end, rule["end_at"])
        if offset < end and any(bad_from < end and offset < bad_to for bad_from, bad_to in rule.get("bad_ranges", ())):
            return self._fail(name, offset, size, rule)
        if "fail_from" in rule:
            bad_from, bad_to = rule["fail_from"], rule.get("fail_to")
            with fh.lock:
                recovered = fh.failures >= rule.get("fails_before_success", float("inf"))
                inside = bad_from <= offset and (bad_to is None or offset < bad_to)
                if inside and not recovered:
                    fh.failures += 1
            if inside and not recovered:
                return self._fail(name, offset, size, rule)
            if not recovered and offset < bad_from < end:
                end = bad_from
        if "short_reads" in rule:
            end = min(end, offset + rule["short_reads"])
        data = os.pread(fh.fd, end - offset, offset)
        # Cut short by a rule, not by the file's own end.
        if end < offset + size and len(data) == end - offset:
            self._event("short", name, offset, size)
        return data

    def _fail(self, name, offset, size, rule):
        # Only this thread waits, as for a hang; the delay is short, so a
        # reader killed meanwhile waits it out.
        time.sleep(rule.get("fail_seconds", 0))
        self._event("eio", name, offset, size)
        return -errno.EIO

    def _hang(self, name, offset, size, key, seconds):
        reader = self.GetContext()["pid"]   # the reading thread's id
        self._event("hang", name, offset, size)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            # Only this thread waits: the others go on serving reads and getattr.
            time.sleep(min(0.1, max(0, deadline - time.monotonic())))
            if killed(reader):
                # The kernel lets a killed reader go only once its read is
                # answered; a dead share lets a killed program die.
                self._event("hang-killed", name, offset, size)
                raise OSError(errno.EINTR, "reader killed")
            try:
                if key not in self._rule(name):
                    break
            except ValueError:
                pass   # a rules file half rewritten by hand: the hang goes on
        self._event("hang-end", name, offset, size)


def killed(thread_id):
    """Whether SIGKILL waits for this thread (pending for it or for its process)."""
    try:
        with open(f"/proc/{thread_id}/status") as f:
            for line in f:
                if line.startswith(("SigPnd:", "ShdPnd:")) and int(line.split()[1], 16) & (1 << (signal.SIGKILL - 1)):
                    return True
    except OSError:
        pass   # not ours to see (another pid namespace): the hang runs its time
    return False


def watch_lifeline(fd, mountpoint):
    while os.read(fd, 1):
        pass
    fusermount = shutil.which("fusermount3") or shutil.which("fusermount") or "fusermount"
    subprocess.run([fusermount, "-u", "-z", "-q", mountpoint])
    # Readers still waiting on the detached mount fail once its connection closes.
    os._exit(0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("backing")
    parser.add_argument("mountpoint")
    parser.add_argument("--rules", help="the JSON rules file, read at every open")
    parser.add_argument("--events", help="a folder for the events log and the hang markers")
    parser.add_argument("--no-direct-io", dest="direct_io", action="store_false",
                        help="reads go through the kernel's page cache")
    parser.add_argument("--lifeline", type=int, metavar="FD",
                        help="a pipe whose end of file unmounts and ends the file system")
    args = parser.parse_args()

    backing = os.path.realpath(args.backing)
    if not os.path.isdir(backing):
        parser.error(f"{args.backing} is not a folder")
    options = ["fsname=faults_fs", "subtype=faults_fs", "default_permissions",
               # The backing folder may change between runs: no stale sizes or names.
               "attr_timeout=0", "entry_timeout=0", "negative_timeout=0"]
    if os.getuid() == 0:
        options.append("allow_other")   # Wine or a test's child under another user reads it too
    server = FaultsFS(backing, args.rules and os.path.abspath(args.rules),
                      args.events and os.path.abspath(args.events), args.direct_io)
    server.multithreaded = True   # a hung read must not hold up the others
    server.parse([args.mountpoint, "-f", "-o", ",".join(options)], errex=1)
    if args.lifeline is not None:
        threading.Thread(target=watch_lifeline, args=(args.lifeline, os.path.abspath(args.mountpoint)),
                         daemon=True).start()
    server.main()


if __name__ == "__main__":
    main()
