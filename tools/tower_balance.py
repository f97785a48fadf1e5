#!/usr/bin/env python3
"""A quick look at the tower's numbers: climbs the compiled tables floor by
floor with a pilgrim who takes every gem, potion and piece of equipment of a
floor and fights every monster he can beat with life to spare, cheapest
first, and prints one line per floor.

    python3 tools/tower_balance.py                     # res/ResCfgs
    python3 tools/tower_balance.py --cfg tests/fixtures/starter/ResCfgs

The fights ignore walls, doors and keys, so they are no proof that a floor
can be played (the solver is); they show where the curve is too steep (the
pilgrim leaves many monsters behind) or too flat (he ends with a fortune of
life). A second walk follows the keys: it says which floors' stairs up
cannot be reached with the keys found so far, the best choice of doors made
on every floor.
The fight cost is the game's: the hero strikes first, each blow takes attack
minus defence, and the monster strikes back while it lives.
"""

import argparse
import functools
import os
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CFG = os.path.normpath(os.path.join(HERE, "..", "res", "ResCfgs"))
CLIMB = list(range(1, 71)) + list(range(-10, 0)) + [0, 71]
# Numbers a map object adds when taken (life, attack, defence).
PICKUPS = {31: (150, 0, 0), 32: (400, 0, 0), 171: (600, 0, 0), 33: (0, 2, 0), 34: (0, 0, 2),
           161: (0, 40, 0), 164: (0, 20, 0), 165: (0, 30, 0), 166: (0, 0, 20), 167: (0, 0, 30), 168: (0, 0, 40)}
# Monster 12's numbers on the floors where they are its own.
PATROL = {6: (160, 70, 19), 9: (200, 90, 21), 10: (200, 90, 21), 11: (200, 90, 21), 15: (400, 100, 80),
          16: (400, 100, 80), 18: (600, 110, 90), 21: (600, 170, 140), 31: (1000, 250, 180),
          37: (1100, 260, 210), 39: (1200, 260, 210), 40: (1200, 260, 210), 46: (1300, 300, 220),
          51: (1400, 350, 230), 59: (1400, 360, 280), 65: (1300, 450, 300)}

STORES = {-10: 50, 8: 20, 20: 25, 30: 30, 40: 35, 51: 40, 60: 45}


def rows(cfg, name):
    out = {}
    for r in ET.parse(os.path.join(cfg, name + ".xml")).getroot():
        out[int(r.attrib["id"])] = {f.tag: (f.text or "") for f in r}
    return out


def shop(f, objs, bought, hp, A, D, gold):
    """On a floor with a store, all the gold goes there at the store's rising
    price: life when low, else attack and defence in turn."""
    if 100 not in objs:
        return hp, A, D, gold
    while gold >= STORES.get(f, 20) + bought.get(f, 0):
        gold -= STORES.get(f, 20) + bought.get(f, 0)
        bought[f] = bought.get(f, 0) + 1
        if hp < 1000:
            hp += 500
        elif A <= D:
            A += 3
        else:
            D += 3
    return hp, A, D, gold


def cost(hp, at, df, A, D):
    """Life lost killing the monster, or None when the hero cannot hurt it."""
    if df >= A:
        return None
    blows = -(-hp // (A - df))
    return (blows - 1) * max(0, at - D)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--cfg", default=DEFAULT_CFG)
    args = ap.parse_args()
    cells = rows(args.cfg, "map")
    monsters = {}
    for mid, m in rows(args.cfg, "monster").items():
        monsters[int(m["mapObjId"])] = (mid, int(m["hp"]), int(m["at"]), int(m["df"]), int(m["dead_gold"]))
    by_floor, objs_at = {}, {}
    for c in cells.values():
        by_floor.setdefault(int(c["floor"]), []).append(int(c["objId"]))
        objs_at.setdefault(int(c["floor"]), []).append(((int(c["posX"]), int(c["posY"])), int(c["objId"])))
    unbeaten = {}
    hp, A, D, gold = 500 + 1000, 15, 10, 0
    left_total = 0
    bought = {}
    print(f"{'floor':>5} {'life':>7} {'at':>4} {'df':>4} {'gold':>5} {'fought':>6} {'left':>4} {'cost':>7} {'gain':>6}")
    for f in CLIMB:
        objs = by_floor.get(f, [])
        gain = 0
        for o in objs:
            if o in PICKUPS:
                h, a, d = PICKUPS[o]
                hp += h
                A += a
                D += d
                gain += h
            if o == 214:
                gold += 200
        # the store of a floor is visited before its fights and after them
        hp, A, D, gold = shop(f, objs, bought, hp, A, D, gold)
        fights = []
        for cell, o in objs_at.get(f, []):
            if o in monsters:
                mid, mhp, mat, mdf, mg = monsters[o]
                if mid == 12:
                    mhp, mat, mdf = PATROL.get(f, (mhp, mat, mdf))
                fights.append((mhp, mat, mdf, mg, cell))
        fought = spent = 0
        left = []
        for mhp, mat, mdf, mg, cell in sorted(fights, key=lambda m: cost(m[0], m[1], m[2], A, D) or 10 ** 9):
            c = cost(mhp, mat, mdf, A, D)
            if c is None or c >= hp:
                left.append(cell)
                continue
            hp -= c
            spent += c
            gold += mg
            fought += 1
        hp, A, D, gold = shop(f, objs, bought, hp, A, D, gold)
        left_total += len(left)
        unbeaten[f] = set(left)
        print(f"{f:>5} {hp:>7} {A:>4} {D:>4} {gold:>5} {fought:>6} {len(left):>4} {spent:>7} {gain:>6}")
    print(f"monsters left behind: {left_total}; final life {hp}, attack {A}, defence {D}")
    key_walk(args.cfg, cells, unbeaten)
    return 0


def key_walk(cfg, cells, unbeaten):
    """Whether the stairs up of every floor can be reached with the keys
    found on the way: each floor is searched over the doors it opens (the
    keys left over go up with the pilgrim, the best choice is kept).
    Monsters are passable, walls, shops and stone doors are not."""
    objs = rows(cfg, "mapObj")
    blocked = {int(i) for i, o in objs.items() if int(o["type"]) in (2, 6)} | {83}
    grid = {}
    for c in cells.values():
        grid.setdefault(int(c["floor"]), {})[(int(c["posX"]), int(c["posY"]))] = int(c["objId"])
    arrive = {}
    for t in rows(cfg, "teleporter").values():
        arrive.setdefault(int(t["targetFloor"]), (int(t["targetPosX"]), int(t["targetPosY"])))
    fenced = {}
    for r in rows(cfg, "fenceTrigger").values():
        fenced.setdefault(int(r["tirgger01_Floor"]), set()).update(
            {(int(r["tirgger01_PosX"]), int(r["tirgger01_PosY"])), (int(r["tirgger02_PosX"]), int(r["tirgger02_PosY"]))})
    keys = (0, 0, 0)
    stuck = []
    for f in CLIMB:
        g = grid.get(f, {})
        start = arrive.get(f) or next((c for c, o in g.items() if o == 35), None)
        ups = [c for c, o in g.items() if o == 10]
        if start is None or not ups:
            continue
        shut = set(unbeaten.get(f, ()))
        # a stone door stays shut while a monster of its fence stands
        if f not in fenced or fenced[f] & shut:
            shut |= {c for c, o in g.items() if o == 83}
        best = walk_floor(g, start, ups, keys, blocked - {83}, frozenset(shut))
        if best is None:
            stuck.append(f)
        else:
            keys = best
    print(f"floors whose stairs up need more keys than the climb holds: {stuck or 'none'}; keys left at the top "
          f"(yellow, blue, red): {keys}")


def walk_floor(g, start, ups, keys, blocked, walls):
    doors, found = (25, 26, 27), (22, 23, 24)

    @functools.lru_cache(maxsize=None)
    def go(opened):
        seen, todo, front = {start}, [start], set()
        while todo:
            x, y = todo.pop()
            for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if n not in g or n in seen or g[n] in blocked or n in walls:
                    continue
                if g[n] in doors and n not in opened:
                    front.add(n)
                    continue
                seen.add(n)
                todo.append(n)
        have = [keys[i] + sum(g[c] == found[i] for c in seen) + sum(g[c] == 116 for c in seen) -
                sum(g[c] == doors[i] for c in opened) for i in range(3)]
        best = tuple(have) if all(u in seen for u in ups) else None
        for n in sorted(front):
            if have[doors.index(g[n])] > 0:
                r = go(opened | frozenset([n]))
                if r is not None and (best is None or sum(r) > sum(best)):
                    best = r
        return best

    return go(frozenset())


if __name__ == "__main__":
    sys.exit(main())
