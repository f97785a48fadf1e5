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

import rules_dump

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CFG = os.path.normpath(os.path.join(HERE, "..", "res", "ResCfgs"))


class Rules:
    """The game's own numbers (pilgrim --dump-rules), in the shapes used here."""

    def __init__(self, d):
        self.climb = list(d["climb"])
        g = lambda gain, f: gain.get(f, 0)
        # Numbers a map object adds when taken (life, attack, defence), and gold.
        self.pickups = {i["id"]: (g(i["gain"], "i_hp"), g(i["gain"], "i_at"), g(i["gain"], "i_df"))
                        for i in d["items"] if any(g(i["gain"], f) for f in ("i_hp", "i_at", "i_df"))}
        self.gold = {i["id"]: i["gain"]["i_gold"] for i in d["items"] if g(i["gain"], "i_gold")}
        # Monster 12's numbers on the floors where they are its own, and the
        # gold it pays wherever it stands.
        patrol = d["monsters"]["patrol"]
        self.patrol_id, self.patrol_gold = patrol["id"], patrol["gold"]
        self.patrol = {f: (p["hp"], p["at"], p["df"]) for p in patrol["floors"] for f in p["floors"]}
        st = d["stores"]
        self.prices = {p["floor"]: p["price"] for p in st["floorPrices"]}
        self.default_price = st["defaultPrice"]
        self.goods = {gd["field"]: gd["amount"] for gd in st["mapGoods"]}
        start = d["start"]
        # Tang Seng joins on the first floor, with his life.
        joined = d["leaders"][0]["joinGain"]
        self.start = (start["i_hp"] + joined.get("i_hp", 0), start["i_at"], start["i_df"], start.get("i_gold", 0))
        o = d["ids"]["obj"]
        self.hero, self.stone_door = o["hero"], o["stoneDoor"]
        self.doors = (o["yellowDoor"], o["blueDoor"], o["redDoor"])
        self.keys = (o["yellowKey"], o["blueKey"], o["redKey"])
        self.bundle = o["keyBundle"]
        t = d["objTypes"]
        self.blocking_types = {t["OT_Wall"], t["OT_Shop"]}


R = None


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
    price = lambda: R.prices.get(f, R.default_price) + bought.get(f, 0)
    while gold >= price():
        gold -= price()
        bought[f] = bought.get(f, 0) + 1
        if hp < 1000:
            hp += R.goods["i_hp"]
        elif A <= D:
            A += R.goods["i_at"]
        else:
            D += R.goods["i_df"]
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
    ap.add_argument("--pilgrim", help="the game binary to ask for its rules (default: build/pilgrim)")
    args = ap.parse_args()
    global R
    try:
        R = Rules(rules_dump.load(args.pilgrim))
    except rules_dump.RulesError as e:
        print(f"tower_balance: {e}", file=sys.stderr)
        return 66
    cells = rows(args.cfg, "map")
    monsters = {}
    for mid, m in rows(args.cfg, "monster").items():
        monsters[int(m["mapObjId"])] = (mid, int(m["hp"]), int(m["at"]), int(m["df"]), int(m["dead_gold"]))
    by_floor, objs_at = {}, {}
    for c in cells.values():
        by_floor.setdefault(int(c["floor"]), []).append(int(c["objId"]))
        objs_at.setdefault(int(c["floor"]), []).append(((int(c["posX"]), int(c["posY"])), int(c["objId"])))
    unbeaten = {}
    hp, A, D, gold = R.start
    left_total = 0
    bought = {}
    print(f"{'floor':>5} {'life':>7} {'at':>4} {'df':>4} {'gold':>5} {'fought':>6} {'left':>4} {'cost':>7} {'gain':>6}")
    for f in R.climb:
        objs = by_floor.get(f, [])
        gain = 0
        for o in objs:
            if o in R.pickups:
                h, a, d = R.pickups[o]
                hp += h
                A += a
                D += d
                gain += h
            gold += R.gold.get(o, 0)
        # the store of a floor is visited before its fights and after them
        hp, A, D, gold = shop(f, objs, bought, hp, A, D, gold)
        fights = []
        for cell, o in objs_at.get(f, []):
            if o in monsters:
                mid, mhp, mat, mdf, mg = monsters[o]
                if mid == R.patrol_id:
                    mhp, mat, mdf = R.patrol.get(f, (mhp, mat, mdf))
                    mg = R.patrol_gold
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
    blocked = {int(i) for i, o in objs.items() if int(o["type"]) in R.blocking_types} | {R.stone_door}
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
    for f in R.climb:
        g = grid.get(f, {})
        start = arrive.get(f) or next((c for c, o in g.items() if o == R.hero), None)
        ups = [c for c, o in g.items() if o == 10]
        if start is None or not ups:
            continue
        shut = set(unbeaten.get(f, ()))
        # a stone door stays shut while a monster of its fence stands
        if f not in fenced or fenced[f] & shut:
            shut |= {c for c, o in g.items() if o == R.stone_door}
        best = walk_floor(g, start, ups, keys, blocked - {R.stone_door}, frozenset(shut))
        if best is None:
            stuck.append(f)
        else:
            keys = best
    print(f"floors whose stairs up need more keys than the climb holds: {stuck or 'none'}; keys left at the top "
          f"(yellow, blue, red): {keys}")


def walk_floor(g, start, ups, keys, blocked, walls):
    doors, found = R.doors, R.keys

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
        have = [keys[i] + sum(g[c] == found[i] for c in seen) + sum(g[c] == R.bundle for c in seen) -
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
