#!/usr/bin/env python3
"""How alike the tower's floors are: compares every pair of floor plans by
their walls, under the eight turns and mirrorings of the square, and prints
the pairs that look like one plan used twice.

    python3 tools/floor_likeness.py              # pairs over the limit, exit 1 if any
    python3 tools/floor_likeness.py --top 20     # the 20 most alike pairs
    python3 tools/floor_likeness.py --floor 33   # the floors most like floor 33

Likeness is the share of the 121 cells on which both plans agree whether
the cell is wall, open floor or holds an object. Two plans drawn apart agree
on about half of their cells; a turned or mirrored copy on nearly all.
"""

import argparse
import glob
import os
import sys
import tomllib

HERE = os.path.dirname(os.path.abspath(__file__))
FLOORS = os.path.normpath(os.path.join(HERE, "..", "content", "floors"))
SIZE = 11
LIMIT = 0.85


def walls(path):
    with open(path, "rb") as f:
        src = tomllib.load(f)
    rows = [r for r in src["grid"].strip("\n").split("\n")]
    return src["floor"], tuple(tuple(kind(c) for c in r) for r in rows)


def kind(c):
    """What a cell is, as far as the plan's shape goes."""
    if c == "#":
        return "#"
    if c in "._H":
        return "."
    return "o"


def variants(g):
    out = []
    for _ in range(4):
        g = tuple(zip(*g[::-1]))  # a quarter turn
        out.append(g)
        out.append(tuple(r[::-1] for r in g))
    return out


def likeness(a, b_variants):
    best = 0
    for b in b_variants:
        same = sum(1 for y in range(SIZE) for x in range(SIZE) if a[y][x] == b[y][x])
        best = max(best, same)
    return best / (SIZE * SIZE)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--floors", default=FLOORS)
    ap.add_argument("--top", type=int, default=0)
    ap.add_argument("--floor", type=int)
    ap.add_argument("--limit", type=float, default=LIMIT)
    args = ap.parse_args()
    plans = dict(walls(p) for p in sorted(glob.glob(os.path.join(args.floors, "*.toml"))))
    var = {f: variants(g) for f, g in plans.items()}
    pairs = []
    keys = sorted(plans)
    for i, a in enumerate(keys):
        for b in keys[i + 1:]:
            if args.floor is not None and args.floor not in (a, b):
                continue
            pairs.append((likeness(plans[a], var[b]), a, b))
    pairs.sort(reverse=True)
    if args.top or args.floor is not None:
        for l, a, b in pairs[: args.top or 10]:
            print(f"{a:4} {b:4}  {l:.0%}")
        return 0
    bad = [p for p in pairs if p[0] >= args.limit]
    for l, a, b in bad:
        print(f"floors {a} and {b} agree on {l:.0%} of their walls (limit {args.limit:.0%})")
    print(f"{len(plans)} floors, {len(bad)} pairs alike", file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
