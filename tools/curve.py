#!/usr/bin/env python3
"""The curve of the climb, read from the solver's walkthroughs.

For every stretch of the climb (floors 1-9, then ten floors at a time from
10, then 70 with the basements, then the top floor) it prints, on the
route the walkthrough plays: the life held on arrival, the life lost to
fights and to the floor's harm, the lowest life, the keys held when the
stretch is left, and the longest fight; then the monsters the route fights
on a cell every way through its floor must cross while they cannot hurt
the hero while his attack passes their defence by less than a tenth of it
(a hero with a little less attack meets a stalemate there).

The numbers come from the comments the solver writes after each move (the
numbers after it, the fights with the monster as fought, the harm, the
lowest life in the move); the order of the floors from `pilgrim
--dump-rules`; the floor plans from the tables.

What must hold (a climb that bites to the top):
  lost/S     fights and harm in stretch S cost at least half the life held
             on arrival (from 10-19 on; the top floor's are the last fights)
  lowest/S   the lowest life in stretch S is at most a third of it
  keys       at most 3 yellow, 1 blue and 1 red key left at the top
  fights     no fight on the route longer than 300 exchanges
  stalemates no such near stalemate on a cell every way must cross
  greedy, shortest-way, life-only (with --heroes, the solver's output)
             the heroes who are not meant to win stop below floors 10, 30, 30

A criterion named with --require fails the run when it does not hold; the
others are printed as "not yet". --require all requires every one.

usage: curve.py PILGRIM_BINARY WALKTHROUGH_DIR [--cfg DIR] [--heroes FILE] [--require NAME,...]
"""
import argparse
import collections
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

import rules_dump
from check_walkthroughs import CHECKPOINT

FIGHT = re.compile(r"^# fight on floor (-?\d+) \((-?\d+), (-?\d+)\): monster (\d+), life (-?\d+), attack (-?\d+), "
                   r"defence (-?\d+); hero attack (-?\d+), defence (-?\d+); (\d+) exchanges, (fled, )?life lost (-?\d+)$")
HURT = re.compile(r"^# hurt on floor (-?\d+): life lost (-?\d+)$")
LOWEST = re.compile(r"^# lowest life in the move: (-?\d+)$")

MAX_EXCHANGES = 300
# A monster that cannot hurt the hero stalls one whose attack does not pass
# its defence: within a tenth of its defence of that (STALEMATE_MARGIN
# tenths), a hero a few purchases weaker than the route's meets a stalemate.
STALEMATE_MARGIN = 1
MAX_KEYS = (3, 1, 1)
FIRST_JUDGED = 10  # floors 1-9 teach; the curve is judged from floor 10

Checkpoint = collections.namedtuple("Checkpoint", "floor x y hp at df gold yk bk rk")
Fight = collections.namedtuple("Fight", "floor x y monster hp at df hero_at hero_df exchanges fled lost")


def stretches(climb):
    """The stretch of every floor: the floors below 10, ten at a time from
    10, the last numbered floor with the basements after it, and the top
    floor alone. Returns the stretch of each floor and the names in order."""
    top = climb[-1]
    basement = next(i for i, f in enumerate(climb) if f <= 0)
    last = climb[basement - 1]
    of, names = {}, []
    for floor in climb:
        if floor == top:
            name = str(floor)
        elif 0 < floor < FIRST_JUDGED:
            name = f"{climb[0]}-{FIRST_JUDGED - 1}"
        elif 0 < floor < last:
            name = f"{floor // 10 * 10}-{floor // 10 * 10 + 9}"
        else:
            name = f"{last}+basements"
        if name not in names:
            names.append(name)
        of[floor] = name
    return of, names


def read_route(path):
    """The checkpoints in order, each with the fights, harm and lowest life
    of its move."""
    moves = []
    for line in path.read_text(encoding="utf-8").splitlines():
        m = CHECKPOINT.match(line)
        if m:
            moves.append({"cp": Checkpoint(*map(int, m.groups())), "fights": [], "hurts": [], "lowest": None})
            continue
        if not moves:
            continue
        m = FIGHT.match(line)
        if m:
            g = m.groups()
            moves[-1]["fights"].append(Fight(*map(int, g[:10]), g[10] is not None, int(g[11])))
            continue
        m = HURT.match(line)
        if m:
            moves[-1]["hurts"].append((int(m.group(1)), int(m.group(2))))
            continue
        m = LOWEST.match(line)
        if m:
            moves[-1]["lowest"] = int(m.group(1))
    return moves


class Plans:
    """The floor plans as the tables first build them: what blocks a way,
    where the stairs lead."""

    def __init__(self, cfg, rules):
        t = rules["objTypes"]
        table = lambda name: ET.parse(cfg / (name + ".xml")).getroot()
        val = lambda row, f: int((row.findtext(f) or "0").strip() or 0)
        objs = {int(r.get("id")): (val(r, "type"), max(1, val(r, "width")), max(1, val(r, "height")))
                for r in table("mapObj") if r.get("id") is not None}
        triggers = {(val(r, "floor"), val(r, "posX"), val(r, "posY")) for r in table("wallTrigger")
                    if r.get("id") is not None}
        self.walls = collections.defaultdict(set)
        self.monsters = collections.defaultdict(dict)  # floor -> anchor -> covered cells
        for r in table("map"):
            if r.get("id") is None:
                continue
            floor, x, y, obj = val(r, "floor"), val(r, "posX"), val(r, "posY"), val(r, "objId")
            kind, w, h = objs.get(obj, (t["OT_Null"], 1, 1))
            cells = {(x + i, y + j) for i in range(w) for j in range(h)}
            if kind == t["OT_Shop"] or kind == t["OT_Wall"] and (floor, x, y) not in triggers:
                self.walls[floor] |= cells
            elif kind == t["OT_Monster"]:
                self.monsters[floor][(x, y)] = cells
        self.stairs = [(val(r, "fromFloor"), val(r, "fromPosX"), val(r, "fromPosY"), val(r, "targetFloor"),
                        val(r, "targetPosX"), val(r, "targetPosY")) for r in table("teleporter")
                       if r.get("id") is not None]
        self.side = rules["grid"]["width"], rules["grid"]["height"]

    def reach(self, floor, starts, blocked):
        w, h = self.side
        seen = {s for s in starts if s not in blocked}
        todo = list(seen)
        while todo:
            x, y = todo.pop()
            for c in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if 0 <= c[0] < w and 0 <= c[1] < h and c not in seen and c not in blocked:
                    seen.add(c)
                    todo.append(c)
        return seen

    def forced(self, floor, prev, nxt):
        """The monsters (by anchor) every way from the stairs up into the
        floor to the stairs on must cross; None when the plan alone has no
        such way (the story opens it) or the floor has no stairs on."""
        starts = [(tx, ty) for f, _, _, t, tx, ty in self.stairs if t == floor and f == prev]
        exits = {(x, y) for f, x, y, t, _, _ in self.stairs if f == floor and t == nxt}
        if not starts or not exits:
            return None
        walls = self.walls[floor]
        if not exits & self.reach(floor, starts, walls):
            return None
        return {a for a, cells in self.monsters[floor].items()
                if not exits & self.reach(floor, starts, walls | cells)}


def curve(moves, climb, plans):
    of, names = stretches(climb)
    rows = {n: {"arrival": None, "lost": 0, "lowest": None, "keys": None, "longest": None, "fights": 0}
            for n in names}
    prev_hp = None
    for mv in moves:
        cp = mv["cp"]
        name = of.get(cp.floor)
        if name is None:
            prev_hp = cp.hp
            continue
        row = rows[name]
        if row["arrival"] is None:
            row["arrival"] = prev_hp if prev_hp is not None else cp.hp
        low = min(cp.hp, mv["lowest"]) if mv["lowest"] is not None else cp.hp
        row["lowest"] = low if row["lowest"] is None else min(row["lowest"], low)
        row["keys"] = (cp.yk, cp.bk, cp.rk)
        for f in mv["fights"]:
            r = rows.get(of.get(f.floor), row)
            r["lost"] += f.lost
            r["fights"] += 1
            if r["longest"] is None or f.exchanges > r["longest"].exchanges:
                r["longest"] = f
        for floor, lost in mv["hurts"]:
            rows.get(of.get(floor), row)["lost"] += lost
        prev_hp = cp.hp
    # Stalemates: the route's fights on forced cells against a monster that
    # cannot hurt the hero as he stands.
    rank = {f: i for i, f in enumerate(climb)}
    forced_of = {}
    for i, f in enumerate(climb):
        forced_of[f] = plans.forced(f, climb[i - 1] if i > 0 else None, climb[i + 1] if i + 1 < len(climb) else None)
    stalemates = []
    for mv in moves:
        for f in mv["fights"]:
            forced = forced_of.get(f.floor)
            near = 10 * (f.hero_at - f.df) <= STALEMATE_MARGIN * max(1, f.df)
            if rank.get(f.floor, -1) >= rank[FIRST_JUDGED] and forced and (f.x, f.y) in forced and f.at <= f.hero_df \
                    and near:
                stalemates.append(f)
    visited = {mv["cp"].floor for mv in moves}
    unjudged = [f for f in climb if forced_of[f] is None and f in visited and rank[f] >= rank[FIRST_JUDGED]]
    return names, rows, stalemates, unjudged


def judge(names, rows, stalemates, moves):
    """Every criterion with whether it holds and a word on why."""
    out = []
    for n in names[1:]:
        r = rows[n]
        if r["arrival"] is None:
            continue
        out.append((f"lost/{n}", 2 * r["lost"] >= r["arrival"], f"lost {r['lost']} of {r['arrival']}"))
        out.append((f"lowest/{n}", 3 * r["lowest"] <= r["arrival"], f"lowest {r['lowest']} of {r['arrival']}"))
    last = moves[-1]["cp"]
    keys = (last.yk, last.bk, last.rk)
    out.append(("keys", all(k <= m for k, m in zip(keys, MAX_KEYS)),
                "%d/%d/%d left, at most %d/%d/%d" % (*keys, *MAX_KEYS)))
    longest = max((f for mv in moves for f in mv["fights"]), key=lambda f: f.exchanges, default=None)
    out.append(("fights", longest is None or longest.exchanges <= MAX_EXCHANGES,
                "longest %d exchanges" % (longest.exchanges if longest else 0) +
                (f" (monster {longest.monster} on floor {longest.floor})" if longest else "")))
    out.append(("stalemates", not stalemates, f"{len(stalemates)} on forced cells"))
    return out


HERO = re.compile(r"^(greedy|shortest-way|life-only) hero ends on floor (-?\d+) ")
# Where each hero who is not meant to win must have stopped: below this floor.
HERO_LIMITS = {"greedy": 10, "shortest-way": 30, "life-only": 30}


def heroes(text, climb):
    """Whether each hero of the solver's output stopped where he must."""
    rank = {f: i for i, f in enumerate(climb)}
    out = []
    ends = {m.group(1): int(m.group(2)) for m in map(HERO.match, text.splitlines()) if m}
    won = {h for h in HERO_LIMITS if re.search(rf"^{h} hero: .*reached ending", text, re.M)}
    for hero, limit in HERO_LIMITS.items():
        if hero not in ends:
            out.append((hero, False, "not played"))
            continue
        floor = ends[hero]
        ok = hero not in won and rank.get(floor, len(climb)) < rank[limit]
        out.append((hero, ok, f"stopped on floor {floor}" + (" having won" if hero in won else "") +
                    f", must stop below floor {limit}"))
    return out


def fmt_fight(f):
    return f"{f.exchanges} (monster {f.monster}, floor {f.floor})" if f else "-"


def report(script, names, rows, stalemates, unjudged):
    print(f"curve of {script.name}:")
    print(f"  {'stretch':<22}{'arrival':>9}{'lost':>9}{'lost %':>8}{'lowest':>9}{'low %':>7}  {'keys':<10}"
          f"{'fights':>7}  longest fight (exchanges)")
    for n in names:
        r = rows[n]
        if r["arrival"] is None:
            print(f"  {n:<22} not reached")
            continue
        a = max(1, r["arrival"])
        keys = "%d/%d/%d" % r["keys"]
        print(f"  {n:<22}{r['arrival']:>9}{r['lost']:>9}{100 * r['lost'] / a:>7.0f}%{r['lowest']:>9}"
              f"{100 * r['lowest'] / a:>6.0f}%  {keys:<10}{r['fights']:>7}  {fmt_fight(r['longest'])}")
    for f in stalemates:
        print(f"  near stalemate: monster {f.monster} (attack {f.at}, defence {f.df}) on floor {f.floor} ({f.x}, {f.y}), "
              f"a cell every way must cross, against hero attack {f.hero_at}, defence {f.hero_df}")
    if unjudged:
        print("  floors whose forced cells the plans alone do not tell: " + " ".join(map(str, unjudged)))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("binary")
    ap.add_argument("folder", type=pathlib.Path)
    ap.add_argument("--cfg", type=pathlib.Path, help="the tables (default: the folder's ../ResCfgs)")
    ap.add_argument("--heroes", type=pathlib.Path,
                    help="the solver's output with the heroes who must not win (pilgrim_solver --greedy-only --life-only)")
    ap.add_argument("--require", default="", help="criteria that must hold, comma-separated, or 'all'")
    args = ap.parse_args()
    try:
        rules = rules_dump.load(args.binary)
    except rules_dump.RulesError as e:
        print(f"error: {e}", file=sys.stderr)
        return 66
    cfg = args.cfg or args.folder.resolve().parent / "ResCfgs"
    try:
        plans = Plans(cfg, rules)
    except (OSError, ET.ParseError, ValueError) as e:
        print(f"error: {cfg}: {e}", file=sys.stderr)
        return 66
    required = {r for r in args.require.split(",") if r}
    scripts = sorted(args.folder.glob("ending*.txt"))
    if not scripts:
        print(f"error: {args.folder}: no walkthrough", file=sys.stderr)
        return 1
    climb = rules["climb"]
    failed = []
    for script in scripts:
        moves = read_route(script)
        if not moves:
            failed.append(f"{script}: no checkpoint comments")
            continue
        if not any(mv["fights"] for mv in moves):
            print(f"{script.name}: no notes of fights (written by an older solver): no curve")
            continue
        names, rows, stalemates, unjudged = curve(moves, climb, plans)
        report(script, names, rows, stalemates, unjudged)
        for name, ok, why in judge(names, rows, stalemates, moves):
            must = "all" in required or name in required
            word = "ok" if ok else ("FAIL" if must else "not yet")
            print(f"  {name:<28}{word:<9}{why}")
            if must and not ok:
                failed.append(f"{script}: {name}: {why}")
    if args.heroes:
        for name, ok, why in heroes(args.heroes.read_text(encoding="utf-8"), climb):
            must = "all" in required or name in required
            word = "ok" if ok else ("FAIL" if must else "not yet")
            print(f"  {name:<28}{word:<9}{why}")
            if must and not ok:
                failed.append(f"{args.heroes}: {name}: {why}")
    for f in failed:
        print("error: " + f, file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
