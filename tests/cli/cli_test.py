#!/usr/bin/env python3
"""kelto-extract run as a user runs it, over a table of outcomes.

    cli_test.py PROGRAM                      the native build
    cli_test.py --windows PROGRAM EMULATOR   the Windows build, under Wine
"""
import os
import re
import signal
import subprocess
import tempfile
import time
import unittest

from cli_support import *

ABSENT = object()  # the output file must not exist afterwards

COPY_IMAGE = image("..M.o..", tail=bytes(range(100)))
OLD_OUTPUT = b"an older video" * 400


class Case:
    def __init__(self, name, args, code, output=None, image=COPY_IMAGE, existing=None,
                 messages=(), not_said=(), wine=False):
        self.name = name
        self.args = args          # IMAGE, VIDEO and the tokens of Fixture.paths stand for paths
        self.code = code
        self.output = output      # bytes, ABSENT, or None for no check
        self.image = image        # bytes; None: no such file; "dir": a directory
        self.existing = existing  # the output's bytes before the run
        self.messages = messages  # (text, token): a line of stderr with both
        self.not_said = not_said  # texts that no line of stderr may hold
        self.wine = wine          # also run on the Windows build


NO_VIDEO_IMAGE = image(".o.o")


CASES = [
    Case("the copy starts with the marker block and ends with the image",
         ["IMAGE", "VIDEO"], 0, COPY_IMAGE[2 * BLOCK:], wine=True),
    Case("a marker as the short last block is written as it is",
         ["IMAGE", "VIDEO"], 0, START_CODE + b"xyz", image=image("..", START_CODE + b"xyz")),
    Case("--video-only: a pack in the short last block alone is no video",
         ["--video-only", "IMAGE", "VIDEO"], 1, ABSENT, image=image("..", START_CODE + b"xyz"),
         messages=[(NO_VIDEO, "IMAGE"), (REMOVED, "VIDEO")], wine=True),
    Case("the start code away from block starts is no video; the empty output goes",
         ["IMAGE", "VIDEO"], 1, ABSENT, image=NO_VIDEO_IMAGE,
         messages=[(NO_VIDEO, "IMAGE"), (REMOVED, "VIDEO")], wine=True),
    Case("-f and no video: the old output is kept as it was",
         ["-f", "IMAGE", "VIDEO"], 1, OLD_OUTPUT, image=NO_VIDEO_IMAGE, existing=OLD_OUTPUT,
         messages=[(NO_VIDEO, "IMAGE"), (UNCHANGED, "VIDEO")], not_said=[REMOVED], wine=True),
    Case("-f and no video, through a link: the link and its file are kept",
         ["-f", "IMAGE", "VIDEO_LINK"], 1, OLD_OUTPUT, image=NO_VIDEO_IMAGE, existing=OLD_OUTPUT,
         messages=[(NO_VIDEO, "IMAGE"), (UNCHANGED, "VIDEO_LINK")], not_said=[REMOVED], wine=True),
    Case("-f and an empty image: the old output is kept",
         ["-f", "-q", "IMAGE", "VIDEO"], 1, OLD_OUTPUT, image=b"", existing=OLD_OUTPUT),
    Case("-f and a read failing in the search: the old output is kept",
         ["-f", "/proc/self/mem", "VIDEO"], 5, OLD_OUTPUT, existing=OLD_OUTPUT,
         messages=[(READ_FAILED, "/proc/self/mem"), (UNCHANGED, "VIDEO")]),
    Case("-f through a link replaces the file it leads to",
         ["-f", "IMAGE", "VIDEO_LINK"], 0, COPY_IMAGE[2 * BLOCK:], existing=OLD_OUTPUT * 4, wine=True),
    Case("an empty image holds no video",
         ["-q", "IMAGE", "VIDEO"], 1, ABSENT, image=b"", messages=[(NO_VIDEO, "IMAGE")]),
    Case("a missing image",
         ["IMAGE", "VIDEO"], 3, ABSENT, image=None, messages=[(READ_OPEN_FAILED, "IMAGE")], wine=True),
    Case("a directory as the image",
         ["IMAGE", "VIDEO"], 3, ABSENT, image="dir", messages=[(READ_OPEN_FAILED, "IMAGE")]),
    Case("an output in a missing folder",
         ["IMAGE", "NO_FOLDER/video.vob"], 4, messages=[(WRITE_OPEN_FAILED, "NO_FOLDER/video.vob")]),
    Case("an existing output is kept without -f",
         ["IMAGE", "VIDEO"], 4, OLD_OUTPUT, existing=OLD_OUTPUT,
         messages=[(EXISTS, "VIDEO")], wine=True),
    Case("-f replaces an existing output, longer than the new one",
         ["-f", "IMAGE", "VIDEO"], 0, COPY_IMAGE[2 * BLOCK:], existing=OLD_OUTPUT * 4, wine=True),
    Case("--force and --quiet: replaced, and nothing said",
         ["--force", "--quiet", "IMAGE", "VIDEO"], 0, COPY_IMAGE[2 * BLOCK:], existing=OLD_OUTPUT),
    Case("the image by another spelling of its path, even with -f",
         ["-f", "IMAGE", "IMAGE_RESPELT"], 4, messages=[(IS_IMAGE, "IMAGE_RESPELT")], wine=True),
    Case("the image through a hard link",
         ["-f", "IMAGE", "IMAGE_LINK"], 4, messages=[(IS_IMAGE, "IMAGE_LINK")], wine=True),
    Case("a link that leads nowhere, even with -f: no advice to use -f",
         ["-f", "IMAGE", "DANGLING_LINK"], 4, messages=[(BROKEN_LINK, "DANGLING_LINK")],
         not_said=[EXISTS], wine=True),
    Case("links that lead round in a circle",
         ["IMAGE", "LOOPING_LINK"], 4, messages=[(BROKEN_LINK, "LOOPING_LINK")],
         not_said=[EXISTS], wine=True),
    Case("a failing read; the output made for the run goes",
         ["/proc/self/mem", "VIDEO"], 5, ABSENT,
         messages=[(READ_FAILED, "/proc/self/mem"), (REMOVED, "VIDEO")]),
    Case("a full disk; no share of the image next to the failure",
         ["IMAGE", "FULL_DEVICE"], 6, messages=[(WRITE_FAILED, "FULL_DEVICE")], not_said=["%"], wine=True),
    Case("a device that keeps nothing takes the whole copy",
         ["IMAGE", "NULL_DEVICE"], 0, wine=True),
    Case("no paths", [], 2, messages=[(FILES_MISSING, None), (SEE_HELP, None)], wine=True),
    Case("one path", ["IMAGE"], 2, messages=[(VIDEO_MISSING, None), (SEE_HELP, None)], wine=True),
    Case("three paths", ["IMAGE", "VIDEO", "more"], 2, ABSENT, messages=[(EXTRA_ARGUMENT, "more")]),
    Case("an unknown switch", ["-x", "IMAGE", "VIDEO"], 2, ABSENT, messages=[(UNKNOWN_OPTION, "-x")]),
    Case("--skip-bad for an image that cannot be read again from a place (a device)",
         ["--skip-bad", "/dev/zero", "VIDEO"], 2, ABSENT, messages=[(SKIP_BAD_NEEDS_FILE, "/dev/zero")]),
]


class Fixture:
    """A folder of its own for one run, and the paths its tokens stand for."""

    def __init__(self, root):
        self.dir = tempfile.mkdtemp(dir=root, prefix="case_")
        self.image = os.path.join(self.dir, "образ.nrg")
        self.video = os.path.join(self.dir, "видео.vob")
        leaf = os.path.basename(self.dir)
        self.paths = {
            "IMAGE": self.image,
            "VIDEO": self.video,
            "IMAGE_RESPELT": os.path.join(self.dir, "..", leaf, ".", "образ.nrg"),
            "IMAGE_LINK": os.path.join(self.dir, "link.nrg"),
            "NO_FOLDER/video.vob": os.path.join(self.dir, "missing", "video.vob"),
            "FULL_DEVICE": "/dev/full",
            "NULL_DEVICE": "/dev/null",
            "VIDEO_LINK": os.path.join(self.dir, "ссылка.vob"),
            "DANGLING_LINK": os.path.join(self.dir, "в никуда.vob"),
            "LOOPING_LINK": os.path.join(self.dir, "круг1.vob"),
        }
        # The links, each with the target it must still have afterwards.
        self.links = {
            "VIDEO_LINK": os.path.basename(self.video),
            "DANGLING_LINK": os.path.join("missing", "video.vob"),
            "LOOPING_LINK": "круг2.vob",
        }
        for token, target in self.links.items():
            os.symlink(target, self.paths[token])
        os.symlink("круг1.vob", os.path.join(self.dir, "круг2.vob"))

    def argument(self, token):
        if token in self.paths:
            return program_path(self.paths[token])
        return token


class Outcomes(InFolder):
    def check_case(self, case):
        f = Fixture(self.dir)
        if case.image == "dir":
            os.mkdir(f.image)
        elif case.image is not None:
            with open(f.image, "wb") as out:
                out.write(case.image)
            os.link(f.image, f.paths["IMAGE_LINK"])
        if case.existing is not None:
            with open(f.video, "wb") as out:
                out.write(case.existing)
        args = [f.argument(a) for a in case.args]

        result = run(args)
        err = messages(result.stderr)

        self.assertEqual(case.code, result.returncode, err)
        if case.output is ABSENT:
            self.assertFalse(os.path.exists(f.video), "the output is left behind")
        elif case.output is not None:
            self.assertEqual(case.output, read_file(f.video))
        if isinstance(case.image, bytes):
            self.assertEqual(case.image, read_file(f.image), "the image was changed")
        for token, target in f.links.items():
            self.assertEqual(target, os.readlink(f.paths[token]), f"the link {token} was changed")
        for text, token in case.messages:
            text = see_help() if text == SEE_HELP else text
            path = quoted(f.argument(token)) if token else ""
            self.assertTrue(any(text in line and path in line for line in err.splitlines()),
                            f"no line with {text!r} and {path!r} in:\n{err}")
        for text in case.not_said:
            self.assertNotIn(text, err)
        if case.code == 0:
            # Standard error is a pipe: no progress, one final line unless quiet.
            quiet = "--quiet" in case.args or "-q" in case.args
            self.assertNotIn("\r", err)
            # Not on a terminal, the final line says whose it is.
            final = f"kelto-extract: {quoted(f.argument(case.args[-1]))}: 100% | "
            self.assertEqual([] if quiet else [True], [line.startswith(final) for line in err.splitlines()], err)

    def test_outcomes(self):
        for case in CASES:
            if program.windows and not case.wine:
                continue
            with self.subTest(case.name):
                self.check_case(case)

    def test_image_over_4_gib(self):
        # A sparse image whose marker lies past 4 GiB: the positions that the
        # final line is made of need 64 bits, in the 32-bit Windows build too.
        f = Fixture(self.dir)
        marker_at = (1 << 32) + BLOCK
        write_sparse(f.image, marker_at + BLOCK + 4, {marker_at: block(0, "M") + b"tail"})
        result = run([program_path(f.image), program_path(f.video)])
        err = messages(result.stderr)
        self.assertEqual(0, result.returncode, err)
        self.assertEqual(block(0, "M") + b"tail", read_file(f.video))
        self.assertTrue(err.startswith(f"kelto-extract: {quoted(program_path(f.video))}: "
                                       + sizes("100% | скопировано 2,0 КиБ | ")), err)

    def test_names_cannot_drive_the_terminal(self):
        # A missing image whose name would retitle the terminal and clear it,
        # forge a line, or turn the text around: each message names it
        # escaped, on one line.
        rows = [
            ("\x1b]0;pwned\x07\x1b[2J.nrg", "\\e]0;pwned\\a\\e[2J.nrg"),
            ("a\nkelto-extract: forged.nrg", "a\\nkelto-extract: forged.nrg"),
            ("photo\u202egpj.nrg", "photo\\u202egpj.nrg"),
            ("\u0085\u009b2J.nrg", "\\u0085\\u009b2J.nrg"),
            ("\x08\x7f\r.nrg", "\\b\\x7f\\r.nrg"),
        ]
        for name, shown in rows:
            with self.subTest(shown=shown):
                result = run([name, program_path(os.path.join(self.dir, "video.vob"))], cwd=self.dir)
                err = messages(result.stderr)
                self.assertEqual(3, result.returncode, err)
                self.assertEqual(1, len(err.splitlines()), err)
                self.assertIn(f"{quoted(shown)}: {READ_OPEN_FAILED}", err)
                for raw in "\x1b\x07\x08\x7f\r\u202e\u0085\u009b":
                    self.assertNotIn(raw, err)
        if not program.windows:
            # Bytes that are no UTF-8 reach a POSIX program as they are.
            result = run([os.fsdecode(b"a\x9bb.nrg"), "video.vob"], cwd=self.dir)
            self.assertIn("«a\\x9bb.nrg»", messages(result.stderr))

    def test_help_lists_every_exit_code_of_its_platform(self):
        result = run(["--help"])
        self.assertEqual(0, result.returncode, result.stderr)
        text = messages(result.stdout)
        listed = {int(line.split()[0]) for line in text.splitlines() if line.strip()[:1].isdigit()}
        stops = {130} if program.windows else {129, 130, 143}
        # 7 needs blocks that cannot be read: the damaged-disc tests make them.
        self.assertEqual({case.code for case in CASES} | {0, 7} | stops, listed)
        # Only what can happen where it runs.
        foreign = ["SIG", "loop", "терминал", "./-"] if program.windows else ["Ctrl+Break", "консол", "/?", ".\\-"]
        for word in foreign:
            self.assertNotIn(word, text)
        self.assertNotIn("{", text, "a platform word not filled in")
        self.assertIn("  --  ", text, "the end of the options is listed")

    def test_help_fits_79_columns_and_leaves_no_short_line(self):
        # The help is laid out after the platform's words are filled in:
        # every line fits, and within a paragraph or an entry no line ends
        # where the next one's first word would still have fitted, nor with
        # a word of one letter ("в", "с") that belongs to the next line, nor
        # does one begin with a dash.
        # A line breaks only at a plain space.
        text = messages(run(["--help"]).stdout, no_break_spaces=True)
        lines = text.splitlines()
        self.assertTrue(all(len(line) <= 79 for line in lines),
                        [line for line in lines if len(line) > 79])
        one_letter = re.compile(r"(^|\s)[а-яё]$", re.I)
        for line, following in zip(lines, lines[1:]):
            if not line.strip() or not following.strip():
                continue
            self.assertIsNone(one_letter.search(line), f"a hanging one-letter word:\n{line}")
            self.assertFalse(line.endswith(("2048", "00")), f"a number left without its word:\n{line}")
            self.assertFalse(following.lstrip().startswith("— "), f"a line begins with a dash:\n{following}")
            # An entry's next line is indented past its term (a new entry by
            # two); a paragraph's lines all begin in the first column.
            indent = len(following) - len(following.lstrip(" "))
            paragraph = indent == 0 and not line.startswith(" ") and not line.endswith(":")
            if indent > 6 or paragraph:
                words = following.split(" ")
                words = [word for word in words if word]
                # A one-letter word goes to the next line with the word after it.
                word = " ".join(words[:2]) if len(words[0]) == 1 and not words[0].isascii() else words[0]
                self.assertGreater(len(line) + 1 + len(word), 79, f"a short line before {following!r}:\n{line}")

    def test_help_and_version_win_over_any_mistake(self):
        help_text = run(["--help"]).stdout
        version = run(["--version"]).stdout
        for args, expected in [(["-x", "--help"], help_text), (["--help", "--bogus"], help_text),
                               (["-hx"], help_text), (["--bogus", "-V"], version)]:
            with self.subTest(args=args):
                result = run(args)
                self.assertEqual((0, expected), (result.returncode, result.stdout), messages(result.stderr))

    def test_slash_question_mark(self):
        # Every Windows console program answers /? with its help; on POSIX it is a path.
        result = run(["/?"])
        if program.windows:
            self.assertEqual(0, result.returncode, messages(result.stderr))
            self.assertEqual(messages(run(["--help"]).stdout), messages(result.stdout))
        else:
            self.assertEqual(2, result.returncode)
            result = run(["/?", "video.vob"])
            self.assertEqual(3, result.returncode)
            self.assertIn(f"{quoted('/?')}: {READ_OPEN_FAILED}", messages(result.stderr))

    def test_redirected_texts_for_their_readers(self):
        # A message to a file and --help to a file: on Windows in the
        # console's code page, 866 in a Russian locale, with CRLF line ends,
        # and « » — as their look-alikes rather than "?"; UTF-8 and LF natively.
        f = Fixture(self.dir)
        failed = run([f.argument("IMAGE"), f.argument("VIDEO")]).stderr
        # A character beyond the first 65,536 is two UTF-16 units, and one look-alike.
        beyond = run([program_path(os.path.join(f.dir, "нет😀.nrg")), f.argument("VIDEO")]).stderr
        help_bytes = run(["--help"]).stdout
        if program.windows:
            for raw in (failed, help_bytes):
                self.assertEqual(raw.count(b"\n"), raw.count(b"\r\n"), raw)
            self.assertEqual(f'kelto-extract: "{f.argument("IMAGE")}": {READ_OPEN_FAILED}',
                             failed.decode("cp866").splitlines()[0].rsplit(": ", 1)[0])
            self.assertIn("нет?.nrg".encode("cp866"), beyond)
            help_text = help_bytes.decode("cp866")
            self.assertIn('вместо ВИДЕО -', help_text)
            self.assertIn('файл с именем "-" указывается как .\\-', help_text)
        else:
            self.assertNotIn(b"\r", failed + help_bytes)
            self.assertIn(f"«{f.argument('IMAGE')}»: {READ_OPEN_FAILED}", failed.decode("utf-8"))
            self.assertIn("вместо ВИДЕО —", help_bytes.decode("utf-8"))

    def test_version(self):
        result = run(["--version"])
        self.assertEqual(0, result.returncode, result.stderr)
        lines = messages(result.stdout).splitlines()
        # The project's version, as the build hands it to the test; then the
        # copyright and the licence, as GNU tools give them.
        self.assertEqual("kelto-extract " + os.environ["KELTO_VERSION"], lines[0])
        self.assertRegex(lines[1], r"^Copyright \(c\) 20\d\d Kelto authors$")
        self.assertIn("MIT", lines[2])

    def test_a_folder_as_video(self):
        # The video goes into the folder, named after the image; every rule
        # for an existing output and for the image itself holds for that file.
        f = Fixture(self.dir)
        with open(f.image, "wb") as out:
            out.write(COPY_IMAGE)
        folder = os.path.join(f.dir, "Видео с камеры")
        os.mkdir(folder)
        inside = os.path.join(folder, "образ.vob")
        separator = "\\" if program.windows else "/"
        image_as_vob = os.path.join(folder, "сам.vob")
        # the arguments, the exit code, the output's bytes afterwards, what is said
        rows = [
            ([f.image, folder], 0, COPY_IMAGE[2 * BLOCK:], None),
            ([f.image, folder + separator], 4, COPY_IMAGE[2 * BLOCK:], EXISTS),
            (["-f", f.image, folder + separator], 0, COPY_IMAGE[2 * BLOCK:], None),
            ([image_as_vob, folder], 4, None, IS_IMAGE),
            (["-", folder], 2, None, "у образа из канала нет имени для файла видео"),
            ([f.image, os.path.join(f.dir, "нет такой") + separator], 4, None, "нет такой папки"),
            (["-", os.path.join(f.dir, "нет такой") + separator], 4, None, "нет такой папки"),
        ]
        for args, code, left, said in rows:
            with self.subTest(args=args):
                if left is not None and "-f" in args:
                    with open(inside, "wb") as out:
                        out.write(OLD_OUTPUT)
                with open(image_as_vob, "wb") as out:
                    out.write(COPY_IMAGE)
                result = run([a if a in ("-", "-f") else program_path(a) for a in args])
                err = messages(result.stderr)
                self.assertEqual(code, result.returncode, err)
                if left is not None:
                    self.assertEqual(left, read_file(inside))
                if said is not None:
                    self.assertIn(said, err)
                self.assertEqual(COPY_IMAGE, read_file(image_as_vob), "the image was changed")
        self.assertEqual(sorted(["образ.vob", "сам.vob"]), sorted(os.listdir(folder)))

    def test_windows_options(self):
        # /f, /q, /h, /? and /V in any case, anywhere, as Windows' console
        # programs take them, and -? for the help; "--" still ends them. On
        # POSIX an argument that begins with "/" is a path.
        f = Fixture(self.dir)
        with open(f.image, "wb") as out:
            out.write(COPY_IMAGE)
        image_path, video_path = f.argument("IMAGE"), f.argument("VIDEO")
        help_text = run(["--help"]).stdout
        if not program.windows:
            result = run(["/f", video_path])  # the root's /f, which is no image
            self.assertEqual(3, result.returncode)
            self.assertIn(f"{quoted('/f')}: {READ_OPEN_FAILED}", messages(result.stderr))
            self.assertEqual(2, run(["-?"]).returncode)
            return
        # the arguments, the exit code, whether the old output is replaced
        rows = [
            (["/f", image_path, video_path], 0, True),
            ([image_path, video_path, "/F"], 0, True),
            (["/Q", "/f", image_path, video_path], 0, True),
            ([image_path, video_path], 4, False),
            ([image_path, "/f"], 2, False),  # an option, not the drive's \f
            (["/x", image_path, video_path], 2, False),
            (["--", "/f", video_path], 3, False),  # after "--" a name: the root's \f, which is no image
        ]
        for args, code, replaced in rows:
            with self.subTest(args=args):
                with open(f.video, "wb") as out:
                    out.write(OLD_OUTPUT)
                result = run(args)
                self.assertEqual(code, result.returncode, messages(result.stderr))
                self.assertEqual(COPY_IMAGE[2 * BLOCK:] if replaced else OLD_OUTPUT, read_file(f.video))
                if "/Q" in args:
                    self.assertEqual(b"", result.stderr)
        for args in [["-?"], ["/h"], ["/H"], ["/?", image_path]]:
            with self.subTest(args=args):
                self.assertEqual((0, help_text), (run(args).returncode, run(args).stdout))
        self.assertTrue(run(["/v"]).stdout.startswith(b"kelto-extract "))


class Interactive(InFolder):
    prefix = "cli_interactive_"

    def setUp(self):
        super().setUp()
        self.image = self.path("image.nrg")
        self.video = self.path("video.vob")

    def test_progress_is_redrawn_on_a_terminal(self):
        if program.windows:
            self.skipTest("Wine's console redraws the screen its own way")
        with open(self.image, "wb") as out:
            out.write(COPY_IMAGE)
        with on_terminal([program.path, self.image, self.video]) as (child, terminal):
            self.assertEqual(0, child.wait(timeout=60))
        drawings = terminal.text().split("\r")
        self.assertEqual("", drawings[0], "each drawing begins at the line's start")
        self.assertGreaterEqual(len(drawings), 3, "a live line before the final one")
        # The live line, blanked at the end, then the final line.
        self.assertTrue(all("%" in d or "поиск видео" in d or not d.strip() for d in drawings[1:]), drawings)
        self.assertTrue(drawings[-1].startswith("100%") and drawings[-1].endswith("\n"), drawings)
        self.assertEqual(COPY_IMAGE[2 * BLOCK:], read_file(self.video))

    def test_ctrl_c_keeps_whole_blocks_written(self):
        # A sparse image far larger than the run can copy before the signal,
        # with bytes of their own at places in its first megabytes.
        size = 16 << 30
        marker_at = 2 * BLOCK
        pieces = {0: image("..M")}
        pieces.update({n * (1 << 20) + n * 7: block(n) for n in range(1, 64)})
        write_sparse(self.image, size, pieces)
        code, err = interrupted_run(
            [program_path(self.image), program_path(self.video)],
            lambda shown: os.path.exists(self.video) and os.path.getsize(self.video) >= 4 << 20)

        self.assertEqual(stopped(signal.SIGINT), code, err)
        size_written = os.path.getsize(self.video)
        self.assertEqual(0, size_written % BLOCK, size_written)
        self.assertTrue(4 << 20 <= size_written < size - marker_at, size_written)
        with open(self.image, "rb") as image_file, open(self.video, "rb") as video_file:
            image_file.seek(marker_at)
            offset = 0
            while offset < size_written:
                piece = video_file.read(1 << 20)
                self.assertEqual(image_file.read(len(piece)), piece, f"differs after {offset}")
                offset += len(piece)
        self.assertIn(f"«{program_path(self.video)}»: {STOPPED}", err)
        self.assertIn(written(size_written), err)
        self.assertIn("скопировано", err, "progress on the terminal")

    def test_ctrl_c_in_the_search_keeps_the_old_output(self):
        # A sparse image with no video, far longer than the run is let search;
        # -f over an existing output, named directly and through a link.
        write_sparse(self.image, 16 << 30, {})
        link = os.path.join(self.dir, "link.vob")
        os.symlink("video.vob", link)
        for output in [self.video, link]:
            with self.subTest(output=os.path.basename(output)):
                with open(self.video, "wb") as out:
                    out.write(OLD_OUTPUT)
                # The progress line is drawn as the search begins.
                code, err = interrupted_run(["-f", program_path(self.image), program_path(output)],
                                            lambda shown: "поиск видео".encode() in shown)
                self.assertEqual(stopped(signal.SIGINT), code, err)
                self.assertEqual(OLD_OUTPUT, read_file(self.video))
                self.assertEqual("video.vob", os.readlink(link))
                self.assertIn(f"«{program_path(output)}»: {STOPPED_BEFORE_VIDEO}", err)
                self.assertIn(f"«{program_path(output)}»: {UNCHANGED}", err)


if __name__ == "__main__":
    main()
