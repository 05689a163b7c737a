#!/usr/bin/env python3
"""Types each LINE into an interactive bash in a terminal of its own, with
bash-completion and kelto-extract's completion loaded, presses Tab once, and
prints the line as the completion left it, one a line. Only there does
readline take the quotes and backslashes of the word being completed off
before it looks for names, as it does for a user.

    completion_typed.py FRAMEWORK COMPLETION FOLDER LINE...

The lines are typed in FOLDER; a line that is not completed within a time
ends the script with the terminal's text so far.
"""
import os
import pty
import select
import signal
import sys
import tempfile
import time

WAIT = 30  # seconds for bash to start or to complete one line


def main():
    framework, completion, folder, lines = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    with tempfile.TemporaryDirectory() as home:
        record = os.path.join(home, "line")
        env = {"PATH": os.environ["PATH"], "HOME": home, "TERM": "dumb", "LC_ALL": "C.UTF-8",
               "INPUTRC": "/dev/null", "PS1": "$ ", "FRAMEWORK": framework, "COMPLETION": completion,
               "RECORD": record, "FOLDER": folder}
        pid, terminal = pty.fork()
        if pid == 0:
            try:
                os.execvpe("bash", ["bash", "--norc", "--noprofile", "-i"], env)
            finally:
                os._exit(127)
        screen = bytearray()

        def give_up(why):
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
            sys.exit(f"completion_typed: {why}; the terminal showed:\n" + screen.decode("utf-8", "replace"))

        def read_until(done, what):
            deadline = time.monotonic() + WAIT
            while not done():
                left = deadline - time.monotonic()
                if left <= 0:
                    give_up(f"{what} took over {WAIT} s")
                if select.select([terminal], [], [], min(left, 0.05))[0]:
                    try:
                        screen.extend(os.read(terminal, 65536))
                    except OSError:
                        give_up(f"bash ended while {what}")

        # Ctrl+T hands the line to the record and clears it. READY is written
        # apart so that bash's echo of the command is not taken for it; the
        # prompt after it is shown once readline reads keys one by one.
        os.write(terminal, b'source "$FRAMEWORK"; source "$COMPLETION"; cd "$FOLDER" && '
                           b'bind -x \'"\\C-t": printf "%s\\n" "$READLINE_LINE" >"$RECORD"; READLINE_LINE=""\' && '
                           b'echo RE""ADY\n')

        def ready():
            shown = screen.replace(b'RE""ADY', b"")
            return b"READY" in shown and b"$ " in shown[shown.index(b"READY"):]

        read_until(ready, "starting bash")
        for line in lines:
            if os.path.exists(record):
                os.remove(record)
            os.write(terminal, line.encode("utf-8") + b"\t\x14")

            def recorded():
                if not os.path.exists(record):
                    return False
                with open(record, "rb") as f:
                    return f.read().endswith(b"\n")

            read_until(recorded, f"completing {line!r}")
            with open(record, "rb") as f:
                sys.stdout.buffer.write(f.read())
        os.write(terminal, b"exit\n")
        deadline = time.monotonic() + WAIT
        while os.waitpid(pid, os.WNOHANG) == (0, 0):
            if time.monotonic() > deadline:
                give_up(f"exit took over {WAIT} s")
            if select.select([terminal], [], [], 0.05)[0]:
                try:
                    screen.extend(os.read(terminal, 65536))
                except OSError:
                    pass  # bash has ended: waitpid tells it next


if __name__ == "__main__":
    main()
