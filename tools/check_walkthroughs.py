#!/usr/bin/env python3
"""Plays every walkthrough of res/walkthrough through the headless game.

Each script must bring a new game to the end window with the ending it names
(`# expect ending N`), and the hero's numbers at the end must be the ones the
solver predicted (`# expect i_hp ... `): a difference means the solver's model
of the rules has drifted from the game. Prints the final numbers and the
real-time factor (game seconds played per wall second), whose target is at
least 500; the factor is reported, not asserted, as it depends on the machine.

Every checkpoint the solver wrote (`# floor F (X, Y): life ...`) must be
reached as well: the script is played once more with a `state` after each
one (a state costs no frame, so the second game is the first one), and the
first line whose numbers the game does not reach is named, also when a
later step evens the difference out and the final numbers agree. The
second game is not timed: the factor is the first one's.

A script written for other tables (`# tables HASH`, the tables' hash when
the solver wrote it) is reported as such: run the solver again.

usage: check_walkthroughs.py PILGRIM_BINARY WALKTHROUGH_DIR [--cfg DIR]
"""
import json
import pathlib
import re
import subprocess
import sys
import time

import rules_dump

MIN_FACTOR = 500.0


def tables_hash(folder, tables):
    h = 1469598103934665603
    for name in tables:
        path = folder / (name + ".xml")
        data = path.read_bytes() if path.is_file() else b""
        for byte in data:
            h = ((h ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    return f"{h:016x}"


def game_seconds(lines):
    total = 0.0
    for line in lines:
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if words[0] == "wait":
            total += float(words[1])
        elif words[0] == "frames":
            total += int(words[1]) / 60.0
        else:
            total += 1.0 / 60.0  # every other command runs one frame
    return total


CHECKPOINT = re.compile(r"^# floor (-?\d+) \((-?\d+), (-?\d+)\): life (-?\d+), attack (-?\d+), defence (-?\d+), "
                        r"gold (-?\d+), keys (-?\d+)/(-?\d+)/(-?\d+)$")
CHECKED = ("i_curFloor", "i_heroPosX", "i_heroPosY", "i_hp", "i_at", "i_df", "i_gold", "i_yellowKeyNum",
           "i_blueKeyNum", "i_redKeyNum")


def first_difference(binary, lines, extra):
    """Plays the script with a state after each checkpoint, taken once the
    waits that follow it (the time the move takes in the game) have run.
    Returns a line naming the first checkpoint the game does not reach, or
    None."""
    out, points, waiting = [], [], None
    for number, line in enumerate(lines, 1):
        words = line.split()
        if waiting is not None and words and not words[0].startswith("#") and words[0] not in ("wait", "frames"):
            out.append("state")
            points.append(waiting)
            waiting = None
        out.append(line)
        m = CHECKPOINT.match(line)
        if m:
            waiting = (number, line, dict(zip(CHECKED, map(int, m.groups()))))
    if waiting is not None:
        out.append("state")
        points.append(waiting)
    run = subprocess.run([binary, "--headless", "--script", "-", *extra], input="\n".join(out).encode("utf-8"),
                         capture_output=True, timeout=600)
    states = [json.loads(l) for l in run.stdout.decode("utf-8", errors="replace").splitlines() if l.startswith("{")]
    for k, (number, line, want) in enumerate(points):
        if k >= len(states):
            return f"line {number} ({line[2:]}): the game stopped before it"
        have = states[k].get("SaveSys", {})
        wrong = [f"{f} {have.get(f)} (expected {v})" for f, v in want.items() if have.get(f) != v]
        if wrong:
            return f"line {number} ({line[2:]}) is the first the game does not reach: " + ", ".join(wrong)
    return None


def check(binary, script, extra, tables):
    lines = script.read_text(encoding="utf-8").splitlines()
    for line in lines:
        words = line.split()
        if len(words) == 3 and words[:2] == ["#", "tables"] and words[2] != tables:
            return (f"{script}: written for other tables than these; run "
                    f"build/pilgrim_solver --out {script.parent} again")
    expect = {}
    ending = None
    for line in lines:
        words = line.split()
        if len(words) >= 3 and words[0] == "#" and words[1] == "expect":
            if words[2] == "ending":
                ending = int(words[3])
            else:
                pairs = words[2:]
                expect.update({pairs[i]: int(pairs[i + 1]) for i in range(0, len(pairs) - 1, 2)})
    text = "\n".join(lines) + "\nstate\n"
    start = time.monotonic()
    run = subprocess.run([binary, "--headless", "--script", "-", *extra], input=text.encode("utf-8"),
                         capture_output=True, timeout=600)
    wall = time.monotonic() - start
    if run.returncode != 0:
        where = first_difference(binary, lines, extra)
        return (f"{script}: the game stopped with code {run.returncode}: {run.stderr.decode(errors='replace').strip()}" +
                (f"; {where}" if where else ""))
    states = [l for l in run.stdout.decode("utf-8", errors="replace").splitlines() if l.startswith("{")]
    if not states:
        return f"{script}: no state was printed"
    state = json.loads(states[-1])
    faults = []
    if "StorySys.endWnd" not in state.get("windows", []):
        faults.append("the end window is not shown")
    pictures = [v.get("picture", "") for k, v in state.get("images", {}).items() if k.startswith("StorySys.endWnd.")]
    if ending is not None and not any(p.endswith(f"end_{ending}") for p in pictures):
        faults.append(f"the end window does not show ending {ending} (pictures: {pictures})")
    save = state.get("SaveSys", {})
    for field, value in expect.items():
        if save.get(field) != value:
            faults.append(f"{field} is {save.get(field)}, the solver expected {value}")
    played = game_seconds(lines)
    factor = played / wall if wall > 0 else float("inf")
    numbers = ", ".join(f"{k} {save.get(k)}" for k in ("i_hp", "i_at", "i_df", "i_gold", "i_curFloor"))
    below = f" (below the target of {MIN_FACTOR:.0f}x)" if factor < MIN_FACTOR else ""
    print(f"{script.name}: ending {ending}: {numbers}; {played:.0f} s of play in {wall:.2f} s, "
          f"{factor:.0f}x real time{below}")
    where = first_difference(binary, lines, extra)
    if where:
        faults.append(where)
    return "; ".join(f"{script}: {f}" for f in faults) if faults else None


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    binary, folder, extra = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3:]
    scripts = sorted(folder.glob("ending*.txt"))
    if not scripts:
        print(f"{folder}: no walkthrough", file=sys.stderr)
        return 1
    # The walkthroughs of res/walkthrough belong to the tables of res/ResCfgs.
    if "--cfg" in extra:
        cfg = pathlib.Path(extra[extra.index("--cfg") + 1])
    else:
        cfg = folder.resolve().parent / "ResCfgs"
    try:
        names = rules_dump.table_names(rules_dump.load(binary))
    except rules_dump.RulesError as e:
        print(f"error: {e}", file=sys.stderr)
        return 66
    tables = tables_hash(cfg, names)
    faults = [f for f in (check(binary, s, extra, tables) for s in scripts) if f]
    for f in faults:
        print("error: " + f, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
