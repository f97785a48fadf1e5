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

    def test_the_curve_sums_each_stretch_and_fails_only_what_is_required(self):
        # Floor 9 sets out with 1000 life; on 10 and 11 fights, harm and a dip
        # inside a move; one fight of 301 exchanges.
        cp = "# floor {} (1, 1): life {}, attack 50, defence 20, gold 0, keys {}/0/0"
        fight = ("# fight on floor {} (2, 2): monster 7, life 90, attack 40, defence 5; hero attack 50, "
                 "defence 20; {} exchanges, life lost {}")
        route = [cp.format(9, 1000, 0), cp.format(10, 900, 1), fight.format(10, 2, 100),
                 "# hurt on floor 10: life lost 10", cp.format(11, 600, 4), fight.format(11, 301, 290),
                 "# lowest life in the move: 300"]
        walk = self.tmp / "walk"
        walk.mkdir()
        (walk / "ending0.txt").write_text("\n".join(route) + "\n", encoding="utf-8")
        starter = ROOT / "tests" / "fixtures" / "starter" / "ResCfgs"
        r = run(TOOLS / "curve.py", rules_dump.binary(), walk, "--cfg", starter)
        self.assertEqual(r.returncode, 0, r.stderr)
        row = next(ln for ln in r.stdout.splitlines() if ln.split()[:1] == ["10-19"])
        self.assertEqual(row.split()[1:6], ["1000", "400", "40%", "300", "30%"])
        self.assertIn("4/0/0", row)
        self.assertRegex(r.stdout, r"lost/10-19 +not yet")
        self.assertRegex(r.stdout, r"lowest/10-19 +ok")
        self.assertRegex(r.stdout, r"keys +not yet +4/0/0 left")
        r = run(TOOLS / "curve.py", rules_dump.binary(), walk, "--cfg", starter, "--require", "lowest/10-19,fights")
        self.assertEqual(r.returncode, 1)
        self.assertIn("fights: longest 301 exchanges (monster 7 on floor 11)", r.stderr)
        self.assertNotIn("lowest/10-19", r.stderr)

    def test_the_balance_reads_the_games_numbers(self):
        r = run(TOOLS / "tower_balance.py", "--cfg", ROOT / "tests" / "fixtures" / "starter" / "ResCfgs")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("final life", r.stdout)


if __name__ == "__main__":
    unittest.main()
