"""The Python tools read the game's rules from `pilgrim --dump-rules`, and
name the file and line of a fault in what they read. $PILGRIM is the game
binary (set by the test's registration)."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

ROOT = pathlib.Path(__file__).resolve().parents[2]
TOOLS = ROOT / "tools"
sys.path.insert(0, str(TOOLS))

import rules_dump  # noqa: E402


def run(*args, env=None):
    return subprocess.run([sys.executable, *map(str, args)], capture_output=True, text=True, cwd=ROOT,
                          env={**os.environ, **(env or {})}, timeout=600)


class Tools(unittest.TestCase):
    def setUp(self):
        self.tmp = pathlib.Path(tempfile.mkdtemp(prefix="pilgrim-tools-"))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_the_dumped_fields_are_those_of_every_shipped_table(self):
        rules = rules_dump.load()
        self.assertEqual(len(rules["tables"]), 11)
        for name in rules_dump.table_names(rules):
            root = ET.parse(ROOT / "res" / "ResCfgs" / (name + ".xml")).getroot()
            for row in list(root)[:50]:
                self.assertEqual([f.tag for f in row], rules_dump.fields(rules, name), name)

    def test_a_source_fault_names_its_file_and_line(self):
        content = self.tmp / "content"
        shutil.copytree(ROOT / "content", content)
        floor = content / "floors" / "b01.toml"
        lines = floor.read_text(encoding="utf-8").split("\n")
        grid = next(i for i, ln in enumerate(lines) if ln.startswith("grid")) + 1
        cases = [
            ("a letter not in the legend", grid, lambda ln: ln[:-1] + "Ж", f"b01.toml:{grid + 1}: cell (10, 10)"),
            ("a value TOML cannot read", 9, lambda ln: "land = = 2", "b01.toml:10: "),
        ]
        for what, index, change, expected in cases:
            broken = list(lines)
            broken[index] = change(broken[index])
            floor.write_text("\n".join(broken), encoding="utf-8")
            r = run(TOOLS / "build_tower.py", "--content", content, "--out", self.tmp / "out")
            self.assertEqual(r.returncode, 65, what)
            self.assertIn(expected, r.stderr, what)
            self.assertFalse((self.tmp / "out").exists(), what + ": nothing is written")

    def test_without_the_game_the_tools_say_so(self):
        missing = self.tmp / "no-pilgrim"
        for tool, args in (("build_tower.py", ["--verify", "res/ResCfgs"]), ("tower_balance.py", []),
                           ("gen_tables.py", [missing])):
            r = run(TOOLS / tool, *args, env={"PILGRIM": str(missing)})
            self.assertEqual(r.returncode, 66, tool)
            self.assertIn(str(missing), r.stderr, tool)

    def test_a_walkthrough_that_drifted_names_its_first_wrong_line(self):
        shutil.copytree(ROOT / "tests" / "fixtures" / "starter" / "walkthrough", self.tmp / "walk")
        script = self.tmp / "walk" / "ending2.txt"
        lines = script.read_text(encoding="utf-8").split("\n")
        checkpoints = [i for i, ln in enumerate(lines) if ln.startswith("# floor ")]
        k = checkpoints[len(checkpoints) // 2]
        life = int(lines[k].split("life ")[1].split(",")[0])
        # A rule changed in the game alone: from that line on the model's
        # numbers and its final expectation are one life ahead.
        for i, ln in enumerate(lines):
            if ln.startswith("# expect i_hp "):
                hp = int(ln.split()[3])
                lines[i] = ln.replace(f"i_hp {hp} ", f"i_hp {hp + 1} ")
        for i in checkpoints:
            if i >= k:
                lines[i] = lines[i].replace(f"life {int(lines[i].split('life ')[1].split(',')[0])},",
                                            f"life {int(lines[i].split('life ')[1].split(',')[0]) + 1},")
        script.write_text("\n".join(lines), encoding="utf-8")
        r = run(TOOLS / "check_walkthroughs.py", rules_dump.binary(), self.tmp / "walk", "--cfg",
                ROOT / "tests" / "fixtures" / "starter" / "ResCfgs")
        self.assertEqual(r.returncode, 1)
        self.assertIn(f"line {k + 1} (", r.stderr)
        self.assertIn(f"i_hp {life} (expected {life + 1})", r.stderr)

    def test_a_walkthrough_that_drifts_and_comes_back_names_the_line(self):
        # The game and the model part ways for a stretch and meet again: the
        # final numbers agree, the checkpoint between does not.
        shutil.copytree(ROOT / "tests" / "fixtures" / "starter" / "walkthrough", self.tmp / "walk")
        script = self.tmp / "walk" / "ending2.txt"
        lines = script.read_text(encoding="utf-8").split("\n")
        checkpoints = [i for i, ln in enumerate(lines) if ln.startswith("# floor ")]
        k = checkpoints[len(checkpoints) // 2]
        gold = int(lines[k].split("gold ")[1].split(",")[0])
        lines[k] = lines[k].replace(f"gold {gold},", f"gold {gold + 7},")
        script.write_text("\n".join(lines), encoding="utf-8")
        r = run(TOOLS / "check_walkthroughs.py", rules_dump.binary(), self.tmp / "walk", "--cfg",
                ROOT / "tests" / "fixtures" / "starter" / "ResCfgs")
        self.assertEqual(r.returncode, 1)
        self.assertIn(f"line {k + 1} (", r.stderr)
        self.assertIn(f"i_gold {gold} (expected {gold + 7})", r.stderr)

    def test_the_balance_reads_the_games_numbers(self):
        r = run(TOOLS / "tower_balance.py", "--cfg", ROOT / "tests" / "fixtures" / "starter" / "ResCfgs")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("final life", r.stdout)


if __name__ == "__main__":
    unittest.main()
