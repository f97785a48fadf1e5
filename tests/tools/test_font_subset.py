#!/usr/bin/env python3
"""tools/font_subset.py: what it takes as shown text, and its failures on
tables that show what the font cannot draw."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
TOOL = os.path.join(ROOT, "tools", "font_subset.py")
sys.path.insert(0, os.path.join(ROOT, "tools"))

import font_subset  # noqa: E402

# The verify cases edit a font: they need Debian's fonttools, which a python3
# of a version manager, first on PATH, does not see (as the tool itself does).
try:
    import fontTools  # noqa: F401
except ImportError:
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", os.path.abspath(__file__), *sys.argv[1:]])
    raise


def literals(code):
    return list(font_subset.cpp_literals(code))


class CodeLiterals(unittest.TestCase):
    def test_cases(self):
        cases = [
            ('a("新游戏");', [(1, "新游戏")]),
            ('// "注释"\nb("字");', [(2, "字")]),
            ('/* "注释\n多行" */ c("字");', [(2, "字")]),
            ('d(R"x(原"文)x");', [(1, '原"文')]),
            ('e(u8R"(甲\n乙)"); f("丙");', [(1, "甲\n乙"), (2, "丙")]),
            ("int n = 1'000; g(\"丁\");", [(1, "丁")]),
            ("char q = '\"'; h(\"戊\");", [(1, "戊")]),
            (r'i("\"己\"\u5E9A\\");', [(1, '"己"庚\\')]),
            (r'j("\xEF\xBF\xBD\101");', [(1, "")]),
        ]
        for code, want in cases:
            with self.subTest(code=code):
                self.assertEqual(literals(code), want)


class HostileTables(unittest.TestCase):
    def run_check(self, files):
        with tempfile.TemporaryDirectory() as d:
            for name, text in files.items():
                with open(os.path.join(d, name), "wb") as f:
                    f.write(text.encode("utf-8") if isinstance(text, str) else text)
            r = subprocess.run([sys.executable, TOOL, "--check", "--cfg", d],
                               capture_output=True, text=True, timeout=120)
            return r.returncode, r.stderr.replace(d + os.sep, "")

    def test_faults_name_the_file_and_the_character(self):
        head = '<?xml version="1.0" encoding="utf-8"?>\n<root>\n'
        cases = [
            # Not in the font at all: it would draw as a box.
            ("story.xml", head + '<story id="1"><text>好😀</text></story>\n</root>\n',
             ["story.xml:3 (<text>)", "U+1F600", "not in the font itself"]),
            # In the font but not in the committed subset.
            ("monster.xml", head + '<m id="1" name="龘"/>\n</root>\n',
             ["monster.xml:3 (<m>)", "U+9F98", "wqy-microhei-subset.ttf, which holds only"]),
            ("map.xml", head + "<m id='1'>\n", ["map.xml:4", "not a readable table"]),
            ("select.xml", b'<?xml version="1.0" encoding="utf-8"?><root>\xff</root>',
             ["select.xml:1", "not a readable table"]),
        ]
        for name, text, needles in cases:
            with self.subTest(name=name):
                code, err = self.run_check({name: text})
                self.assertEqual(code, 65, err)
                for n in needles:
                    self.assertIn(n, err)

    def test_clean_tables_pass(self):
        code, err = self.run_check({"story.xml": '<root><s id="1"><t>新游戏，开始！</t></s></root>'})
        self.assertEqual((code, err), (0, ""))


class Verify(unittest.TestCase):
    """--verify fails a subset whose characters are not the texts' own, and
    lets one pass whose bytes alone differ (another Debian font or fonttools)."""

    def verify(self, edit):
        from fontTools.ttLib import TTFont
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, "subset.ttf")
            font = TTFont(font_subset.SUBSET)
            edit(font)
            font.save(out)
            r = subprocess.run([sys.executable, TOOL, "--verify", "--out", out],
                               capture_output=True, text=True, timeout=300)
            return r.returncode, r.stderr

    def test_same_characters_other_bytes_pass(self):
        def rename(font):
            font["head"].fontRevision += 1
        code, err = self.verify(rename)
        self.assertEqual(code, 0, err)
        self.assertIn("other bytes", err)

    def test_other_characters_fail(self):
        def extra(font):
            for table in font["cmap"].tables:
                table.cmap[0x9F98] = next(iter(table.cmap.values()))
        code, err = self.verify(extra)
        self.assertEqual(code, 1, err)
        self.assertIn("is not what tools/font_subset.py makes", err)


if __name__ == "__main__":
    unittest.main()
