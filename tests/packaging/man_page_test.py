#!/usr/bin/env python3
"""kelto-extract's manual page: groff renders it without a warning, man shows
it in Cyrillic in a UTF-8 terminal, its lines fit the terminal and leave no
one-letter preposition hanging at a line's end, it lists the options and exit
codes that --help lists, and it names the help that the program's hint names.

    man_page_test.py PROGRAM PAGE    PAGE as the build filled it in
"""
import os
import re
import subprocess
import sys
import unittest

PROGRAM = None
PAGE = None


def section(text, title):
    """The lines of a rendered page's section, up to the next heading."""
    lines = text.splitlines()
    start = lines.index(title) + 1
    end = next((i for i in range(start, len(lines)) if lines[i][:1].strip()), len(lines))
    return lines[start:end]


def rendered_page(width=80):
    result = subprocess.run(["man", "--warnings", "-l", PAGE], capture_output=True, timeout=60,
                            env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH=str(width),
                                     MAN_KEEP_FORMATTING=""))
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


class ManualPage(unittest.TestCase):
    def test_groff_has_no_warning(self):
        # The page is UTF-8 (-K utf8) and is read on terminals (-Tutf8): the
        # PostScript device has no Cyrillic glyphs to warn about.
        result = subprocess.run(["groff", "-K", "utf8", "-Tutf8", "-man", "-ww", "-z", PAGE],
                                capture_output=True, timeout=60)
        self.assertEqual((0, ""), (result.returncode, result.stderr.decode("utf-8", "replace")))

    def test_man_shows_it_in_cyrillic(self):
        code, text, err = rendered_page()
        self.assertEqual((0, ""), (code, err))
        # man justifies lines, so words are compared with their spacing folded.
        words = " ".join(text.split())
        self.assertIn("kelto-extract - извлечь видео из образа диска DVD", words)
        self.assertIn("КОДЫ ЗАВЕРШЕНИЯ", text)
        self.assertIsNone(re.search(r"@[A-Z_]+@", text), "a value the build did not fill in")

    def test_lines_fit_the_terminal(self):
        # Examples are not filled: a long one runs past the edge of the terminal.
        for width in (72, 80):
            with self.subTest(width=width):
                text = rendered_page(width)[1]
                too_wide = [line for line in text.splitlines() if len(line) > width]
                self.assertEqual([], too_wide)

    def test_no_one_letter_preposition_ends_a_line(self):
        # «в», «с», «к», «о», «у» are tied to the next word with \~; at any
        # width a line that ends with one of them has lost a tie.
        for width in (64, 80, 100):
            with self.subTest(width=width):
                text = rendered_page(width)[1]
                hanging = [line for line in text.splitlines()
                           if re.search(r"(^|\s)[вскоуВСКОУ]$", line)]
                self.assertEqual([], hanging)

    def test_it_lists_what_help_lists(self):
        help_text = subprocess.run([PROGRAM, "--help"], capture_output=True, check=True,
                                   timeout=60).stdout.decode("utf-8")
        help_codes = {int(m) for m in re.findall(r"^ {2,4}(\d+) ", help_text, re.M)}
        help_options = set(re.findall(r"^  (-\w), (--[\w-]+) ", help_text, re.M))
        self.assertIn(130, help_codes, help_text)
        self.assertIn(("-f", "--force"), help_options, help_text)

        text = rendered_page()[1]
        page_codes = {int(line.split()[0]) for line in section(text, "КОДЫ ЗАВЕРШЕНИЯ")
                      if re.match(r"^ {7}\d+ ", line)}
        page_options = {tuple(m.groups()) for line in section(text, "ПАРАМЕТРЫ")
                        for m in [re.match(r"^ {7}(-\w), (--[\w-]+)$", line)] if m}
        self.assertEqual(help_codes, page_codes)
        self.assertEqual(help_options, page_options)

    def test_it_names_the_help_the_hint_names(self):
        # After a mistake on the command line the program tells where its help
        # is; СООБЩЕНИЯ says so in the same words.
        hint = "kelto-extract --help"
        result = subprocess.run([PROGRAM, "--no-such-option"], capture_output=True, timeout=60)
        self.assertEqual(2, result.returncode)
        self.assertIn(hint, result.stderr.decode("utf-8"))
        words = " ".join(" ".join(section(rendered_page()[1], "СООБЩЕНИЯ")).split())
        self.assertIn(hint, words)


if __name__ == "__main__":
    PROGRAM, PAGE = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"])
