"""Mounts faults_fs.py for a test: whether FUSE can be had, the mount, its rules and events.

    ok, why = faults_mount.available()
    if not ok:
        raise unittest.SkipTest(why)
    with faults_mount.FaultsMount(backing, {"disc.nrg": {"fail_from": 8192}}) as m:
        run_program(m.file("disc.nrg"))                # meets the bad range
        m.write_rules({"disc.nrg": {"hang_at": 0, "hang_seconds": 300}})
        program = start_program(m.file("disc.nrg"))    # the next open gets these
        m.wait_for_event("hang", "disc.nrg")           # its read hangs now

FaultsMount also has mountpoint, events() and clear_events(), hang_marker(name),
log() (what the file system printed), and unmount(), which the with does.
Any python3 can import this; the file system itself always runs under
/usr/bin/python3, the one with Debian's python3-fuse.
"""
import json
import os
import shutil
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FS = os.path.join(HERE, "faults_fs.py")
SYSTEM_PYTHON = "/usr/bin/python3"


def _fusermount():
    return shutil.which("fusermount3") or shutil.which("fusermount")


def available():
    """(True, "") where a test can mount the file system, else (False, why not)."""
    if not os.path.exists("/dev/fuse"):
        return False, "FUSE not available: no /dev/fuse"
    if not os.access("/dev/fuse", os.R_OK | os.W_OK):
        return False, f"FUSE not available: /dev/fuse cannot be opened by uid {os.getuid()}"
    fusermount = _fusermount()
    if not fusermount:
        return False, "FUSE not available: no fusermount (Debian's fuse3)"
    # Root mounts by itself; anyone else through the setuid fusermount.
    if os.getuid() != 0 and not os.stat(fusermount).st_mode & 0o4000:
        return False, f"FUSE not available: not root, and {fusermount} is not setuid"
    if not os.access(SYSTEM_PYTHON, os.X_OK):
        return False, f"FUSE not available: no {SYSTEM_PYTHON}"
    probe = subprocess.run([SYSTEM_PYTHON, "-c", "import fuse; fuse.fuse_python_api = (0, 2); fuse.Fuse"],
                           capture_output=True, text=True)
    if probe.returncode != 0:
        return False, f"FUSE not available: {SYSTEM_PYTHON} has no fuse module (Debian's python3-fuse)"
    return True, ""


def mounted(path):
    """Whether the kernel lists `path` as a mount point, also one whose file system has died
    (os.path.ismount cannot stat that one)."""
    path = os.path.realpath(path)
    with open("/proc/self/mounts") as f:
        for line in f:
            where = line.split()[1]
            # The kernel writes a space, tab, newline or backslash in octal.
            for code in ("\\040", "\\011", "\\012", "\\134"):
                where = where.replace(code, chr(int(code[1:], 8)))
            if where == path:
                return True
    return False


class FaultsMount:
    """The mirror of `backing` on a mount point of its own while the `with` lasts.

    rules: the rules as a dict (see faults_fs.py), written before the mount;
    direct_io: False to read through the page cache; mountpoint: an empty
    folder to mount on, else a new one is made and removed after.
    """

    def __init__(self, backing, rules=None, direct_io=True, mountpoint=None, timeout=20):
        self.backing = backing
        self.direct_io = direct_io
        self.timeout = timeout
        self._state = tempfile.mkdtemp(prefix="faults_fs-")
        self.rules_path = os.path.join(self._state, "rules.json")
        self.events_dir = os.path.join(self._state, "events")
        self.log_path = os.path.join(self._state, "faults_fs.log")
        os.mkdir(self.events_dir)
        self._own_mountpoint = mountpoint is None
        self.mountpoint = os.path.realpath(mountpoint or tempfile.mkdtemp(prefix="faults_fs-mount-"))
        self.process = None
        self._lifeline = None
        self.write_rules(rules or {})

    def file(self, name):
        """The path of `name` (a path under the backing folder) through the mount."""
        return os.path.join(self.mountpoint, name)

    def write_rules(self, rules):
        """Replaces the rules whole (by a rename, so an open never reads half a file);
        files opened from now on get them."""
        new = self.rules_path + ".new"
        with open(new, "w") as f:
            json.dump(rules, f)
        os.replace(new, self.rules_path)

    def events(self):
        """The faults served so far, oldest first: (kind, offset, size, name) tuples."""
        try:
            with open(os.path.join(self.events_dir, "events.log")) as f:
                lines = f.read().splitlines()
        except FileNotFoundError:
            return []
        found = []
        for line in lines:
            kind, offset, size, name = line.split(" ", 3)
            found.append((kind, int(offset), int(size), name))
        return found

    def clear_events(self):
        """Forgets the events and hang markers so far (between the tests that share a mount)."""
        for name in os.listdir(self.events_dir):
            os.unlink(os.path.join(self.events_dir, name))

    def hang_marker(self, name):
        """The file that appears when a read of `name` starts to hang."""
        return os.path.join(self.events_dir, "hang-" + name.replace("/", "_"))

    def wait_for_event(self, kind, name, timeout=60):
        """The first event of `kind` for `name`, waited for; AssertionError if none came."""
        deadline = time.monotonic() + timeout
        while True:
            for event in self.events():
                if event[0] == kind and event[3] == name:
                    return event
            if time.monotonic() > deadline:
                raise AssertionError(f"no {kind} event for {name} within {timeout} s; "
                                     f"events: {self.events()}")
            time.sleep(0.01)

    def log(self):
        """What the file system printed (its errors)."""
        try:
            with open(self.log_path, errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def __enter__(self):
        try:
            self.mount()
        except BaseException:
            self.unmount()
            raise
        return self

    def __exit__(self, *exc):
        self.unmount()

    def mount(self):
        # Only this process holds the pipe's write end (it is not inherited):
        # when this process ends, even by SIGKILL, the mount ends with it.
        lifeline, self._lifeline = os.pipe()
        command = [SYSTEM_PYTHON, FS, self.backing, self.mountpoint, "--rules", self.rules_path,
                   "--events", self.events_dir, "--lifeline", str(lifeline)]
        if not self.direct_io:
            command.append("--no-direct-io")
        try:
            with open(self.log_path, "wb") as log:
                # A session of its own: a Ctrl-C meant for the test does not reach it.
                self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log,
                                                stderr=subprocess.STDOUT, pass_fds=[lifeline],
                                                start_new_session=True)
        finally:
            os.close(lifeline)
        deadline = time.monotonic() + self.timeout
        while not os.path.ismount(self.mountpoint):
            if self.process.poll() is not None:
                raise RuntimeError(f"faults_fs did not mount (exit {self.process.returncode}): {self.log()}")
            if time.monotonic() > deadline:
                raise RuntimeError(f"faults_fs did not mount within {self.timeout} s: {self.log()}")
            time.sleep(0.01)

    def unmount(self):
        """Unmounts, whatever holds the mount: hangs are ended, a busy mount is
        detached, and a file system that does not end is killed."""
        if os.path.exists(self.rules_path):
            self.write_rules({})   # a read caught in a hang answers within 0.1 s
        fusermount = _fusermount() or "fusermount"
        if mounted(self.mountpoint):
            # Busy for a moment while a reader lets go of a hang that just ended.
            deadline = time.monotonic() + 2
            while subprocess.run([fusermount, "-u", "-q", self.mountpoint],
                                 stderr=subprocess.DEVNULL).returncode != 0:
                if time.monotonic() > deadline or not mounted(self.mountpoint):
                    break
                time.sleep(0.05)
        if mounted(self.mountpoint):
            # Detached now, and gone for good once its last file is closed.
            subprocess.run([fusermount, "-u", "-z", "-q", self.mountpoint], stderr=subprocess.DEVNULL)
        if self.process is not None:
            self._end_process()
        self._close_lifeline()
        if mounted(self.mountpoint):
            # The file system died: its connection is gone, only the entry is left.
            subprocess.run([fusermount, "-u", "-z", "-q", self.mountpoint], stderr=subprocess.DEVNULL)
        still = mounted(self.mountpoint)
        if self._own_mountpoint and not still:
            try:
                os.rmdir(self.mountpoint)   # never rmtree: it may hold the mirror
            except OSError:
                pass
        shutil.rmtree(self._state, ignore_errors=True)
        if still:
            raise RuntimeError(f"faults_fs: {self.mountpoint} is still mounted")

    def vanish(self):
        """The file system dies as a share or a drive goes away: its process is
        killed, a read it was serving fails (ECONNABORTED) and every later one
        too (ENOTCONN); unmount() still tidies up."""
        self.process.kill()
        self.process.wait()

    def _close_lifeline(self):
        if self._lifeline is not None:
            os.close(self._lifeline)
            self._lifeline = None

    def _end_process(self):
        # Unmounted, the file system ends by itself. One still serving a
        # detached mount's open file ends when its lifeline closes, and with it
        # the connection, so that every read waiting on it fails.
        self._close_lifeline()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
