#!/usr/bin/env python3
"""Writes the starter tower, the tests' two-floor fixture: the eleven tables under
tests/fixtures/starter/ResCfgs (its pictures are the game's, in res/Img).

The floors are drawn below as ASCII plans (top line = row 10, since y grows
upward in the game) with a legend of map-object ids; the other tables are
plain row lists. Running the script rewrites all eleven files, so once the
tables are edited by hand, edit them there (or port the edit back here).
Check the result with build/pilgrim --check.

    python3 tools/gen_tables.py
"""

import os
import sys
from xml.sax.saxutils import escape

import rules_dump

HERE = os.path.dirname(os.path.abspath(__file__))


class Fixed(tuple):
    """An id the game itself names: ids[group][name] of pilgrim --dump-rules,
    filled in when the tables are written."""


def fixed(group, name):
    return Fixed((group, name))


OBJ = lambda name: fixed("obj", name)
PAGE = lambda name: fixed("page", name)
SKILL = lambda name: fixed("skill", name)
OUT = os.path.normpath(os.path.join(HERE, "..", "tests", "fixtures", "starter", "ResCfgs"))

# id: (name, type, prefab, width, height). Types: 0 none, 1 floor tile,
# 2 wall, 3 monster, 4 character, 5 stairs, 6 shop.
MAP_OBJECTS = {
    1: ("石板地", 1, "land01", 1, 1),
    2: ("青玉地砖", 1, "land02", 1, 1),
    3: ("石墙", 2, "wall01", 1, 1),
    4: ("寺墙", 2, "wall02", 1, 1),
    10: ("上楼楼梯", 5, "stair_up", 1, 1),
    11: ("下楼楼梯", 5, "stair_down", 1, 1),
    OBJ("yellowKey"): ("黄钥匙", 0, "key_yellow", 1, 1),
    OBJ("blueKey"): ("蓝钥匙", 0, "key_blue", 1, 1),
    OBJ("redKey"): ("红钥匙", 0, "key_red", 1, 1),
    OBJ("yellowDoor"): ("黄门", 0, "door_yellow", 1, 1),
    OBJ("blueDoor"): ("蓝门", 0, "door_blue", 1, 1),
    OBJ("redDoor"): ("红门", 0, "door_red", 1, 1),
    31: ("红药水", 0, "med_red", 1, 1),
    32: ("蓝药葫芦", 0, "med_blue", 1, 1),
    33: ("攻击宝石", 0, "gem_red", 1, 1),
    34: ("防御宝石", 0, "gem_blue", 1, 1),
    OBJ("hero"): ("唐僧", 0, "tangsheng_01", 1, 1),
    40: ("青泥怪", 3, "m_slime", 1, 1),
    41: ("蝙蝠精", 3, "m_bat", 1, 1),
    42: ("骷髅兵", 3, "m_skeleton", 1, 1),
    43: ("毒蛇精", 3, "m_snake", 1, 1),
    44: ("狐狸精", 3, "m_fox", 1, 1),
    45: ("牛头怪", 3, "m_bull", 1, 1),
    46: ("石头守卫", 3, "m_stone", 1, 1),
    47: ("门神", 3, "m_doorgod", 1, 1),
    48: ("弓手小妖", 3, "m_archer", 1, 1),
    OBJ("stoneDoor"): ("石门", 0, "door_stone", 1, 1),
    84: ("照妖镜", 0, "mirror", 1, 1),
    90: ("老和尚", 4, "npc_monk", 1, 1),
    91: ("村妇", 4, "npc_woman", 1, 1),
    92: ("守塔护法", 4, "npc_guard", 1, 1),
    100: ("杂货铺", 6, "shop", 2, 1),
    OBJ("keyBundle"): ("钥匙串", 0, "key_bundle", 1, 1),
    OBJ("tangJiao"): ("烫脚地块", 0, "tangjiao", 1, 1),
    161: ("降妖宝杖", 0, "equip_staff", 1, 1),
    163: ("翻转符", 0, "talisman", 1, 1),
    164: ("金箍棒", 0, "equip_rod", 1, 1),
    165: ("九齿钉耙", 0, "equip_rake", 1, 1),
    166: ("下品盾牌", 0, "shield_low", 1, 1),
    167: ("中品盾牌", 0, "shield_mid", 1, 1),
    168: ("上品盾牌", 0, "shield_high", 1, 1),
    170: ("筋斗云", 0, "cloud", 1, 1),
    171: ("金丹葫芦", 0, "med_gold", 1, 1),
    172: ("解毒剂", 0, "med_jiedu", 1, 1),
    214: ("金币", 0, "gold", 1, 1),
    215: ("芭蕉扇", 0, "fan", 1, 1),
    OBJ("endGate"): ("光明之门", 0, "end_gate", 1, 1),
    OBJ("freeGoldNpc"): ("财神", 4, "npc_gold", 1, 1),
}

# Plan letters -> map-object id ("." is an empty cell, "_" a cell covered by
# the shop to its left, which must stay empty).
LEGEND = {
    ".": 0, "_": 0,
    "#": None,            # the floor's wall, see FLOORS
    "X": None,            # a wall that opens (wall trigger), same picture
    "U": 10, "d": 11,
    "y": OBJ("yellowKey"), "b": OBJ("blueKey"), "R": OBJ("redKey"), "K": OBJ("keyBundle"),
    "Y": OBJ("yellowDoor"), "B": OBJ("blueDoor"), "C": OBJ("redDoor"), "Z": OBJ("stoneDoor"),
    "r": 31, "u": 32, "A": 33, "D": 34, "H": OBJ("hero"),
    "s": 40, "t": 41, "k": 42, "o": 43, "f": 44, "m": 45, "g": 46, "n": 47, "a": 48,
    "M": 84, "L": 170, "F": 215,
    "P": 90, "W": 91, "G": 92,
    "$": 100,
    "~": OBJ("tangJiao"), "j": 172, "T": 163, "S": 166, "O": 171, "c": 214, "Q": OBJ("freeGoldNpc"),
    "1": 164, "2": 165, "3": 161, "4": 167, "5": 168,
    "E": OBJ("endGate"),
}

FLOORS = {
    # Floor 1: the monk greets the pilgrim beside the start. Two yellow keys
    # open the gem room (NW) and the stairs; the red key opens the way to
    # the slime that keeps the blue key, which opens the bat's room (NE).
    # A snake (poison) sits by the gold in the SE, and a goblin archer at
    # the east end of the long hall shoots whoever stands two cells away.
    1: {"land": 1, "wall": 3, "plan": """
        A1D#.U.#u.T
        ...#...#.t.
        #Y###Y###B#
        ..........a
        .y.##.##.r.
        ####...####
        .sC........
        b.###.####.
        ###.....#y.
        Rj..#.#.##c
        S..P#H#..o.
    """},
    # Floor 2: two stone guardians keep the stone door of the sanctum, and
    # two door gods flank its entrance; a blue door hides the mirror and the
    # middle shield (which halves the door gods' blow); the village woman
    # sells yellow keys; the fox flees unless the rake is held; a wall in
    # the west room gives way to a hidden talisman. The gate of light past
    # the scalding tiles ends the starter tower; the stairs to floor 3 take
    # its cell once that floor exists.
    2: {"land": 2, "wall": 4, "plan": """
        A.r#Gd.#W..
        2k.#.H.#$_.
        #Y###.###..
        y....k....Q
        ###Y#Y#B###
        r..o#.#f..D
        K.j.#.#.4AM
        X###g.g####
        T####Z#####
        #5m#n.n#.Lu
        F3O...~~~.E
    """},
}

TELEPORTERS = [
    # (from floor, x, y) -> (to floor, x, y)
    ((1, 5, 10), (2, 5, 9)),
    ((2, 5, 10), (1, 5, 9)),
]

# page id: (speaker map-object id, words, numChangeId, mapChangeId, next, selectId)
STORIES = {
    1000: (90, "阿弥陀佛。长老远道而来，可是要登这座宝塔？", 0, 0, 1001, 0),
    1001: (OBJ("hero"), "正是。贫僧奉旨西行，听闻塔顶镇着一部真经，特来取回。", 0, 0, 1002, 0),
    1002: (90, "塔中妖魔横行，长老千万小心。黄门要用黄钥匙，蓝门要用蓝钥匙；"
               "红药、蓝药可补气血，宝石能长攻防。这二十文香火钱你带上，二楼的商铺用得着。", 1, 0, 0, 0),
    1010: (90, "阿弥陀佛。前路虽险，心诚则灵，长老去吧。", 0, 0, 0, 0),
    1020: (91, "长老，我这儿有黄钥匙，二十金币一把，要不要买一把？", 0, 0, 0, 1),
    1021: (91, "拿好了。塔里的门可多着呢，省着点用。", 0, 0, 0, 0),
    1030: (92, "此层深处有一扇石门，由两尊石头守卫看守。击败它们，石门自会打开。"
               "听说西屋角落那面墙是松的，不妨推推看。", 0, 0, 1031, 0),
    1031: (OBJ("hero"), "多谢护法指点。", 0, 0, 0, 0),
    # the free-gold character's two pages, ready for a floor that places it
    PAGE("freeGoldReady"): (OBJ("freeGoldNpc"), "财神爷在此！看一段视频，便送你一些金币，要不要？", 0, 0, 0, 0),
    PAGE("freeGoldWait"): (OBJ("freeGoldNpc"), "金币还在准备中，过一会儿再来吧。", 0, 0, 0, 0),
}

# id: (floor, x, y, storyId, switchOn, switchOff)
STORY_TRIGGERS = {
    1: (1, 3, 0, 1000, 0, 1000),
    2: (1, 3, 0, 1010, 1000, 0),
    3: (2, 8, 10, 1020, 0, 0),
    4: (2, 4, 10, 1030, 0, 0),
}

# id: (changeType, changeNum, nextChangeId); types: 4 gold, 5 yellow keys
NUM_CHANGES = {
    1: (4, 20, 0),
    2: (4, -20, 3),
    3: (5, 1, 0),
}

# id: (speakerId, words, text 1, numChange 1, next 1, text 2, numChange 2, next 2)
SELECTS = {
    1: (91, "长老，我这儿有黄钥匙，二十金币一把，要不要买一把？",
        "买一把（20金币）", 2, 1021, "不用了", 0, 0),
}

# id: (floor, x, y, old_ObjId, new_ObjId, nextMapChangId)
MAP_CHANGES = {
    1: (2, 0, 3, 4, 0, 0),     # the hidden wall of floor 2 opens
    2: (2, 5, 2, OBJ("stoneDoor"), 0, 0),  # the stone door of floor 2 opens
}

# id: (floor, x, y, mapChangeId)
WALL_TRIGGERS = {
    1: (2, 0, 3, 1),
}

# id: (floor 1, x 1, y 1, expected id 1, floor 2, x 2, y 2, expected id 2, mapChangeId)
FENCE_TRIGGERS = {
    1: (2, 4, 3, 0, 2, 6, 3, 0, 2),
}

# id: (name, mapObjId, hp, at, df, skillId, dead_gold, dead_story, dead_mapChange)
# Balanced for a start at life 500, attack 15, defence 10. Ids 2, 4, 12, 19,
# 50, 63 and 75 have fixed roles in the game and are left free.
MONSTERS = {
    1: ("青泥怪", 40, 35, 18, 1, 0, 5, 0, 0),
    3: ("蝙蝠精", 41, 45, 20, 3, 0, 7, 0, 0),
    5: ("骷髅兵", 42, 60, 24, 5, 0, 10, 0, 0),
    6: ("毒蛇精", 43, 50, 22, 4, SKILL("poison"), 8, 0, 0),
    7: ("狐狸精", 44, 80, 28, 6, SKILL("cunning"), 12, 0, 0),
    8: ("牛头怪", 45, 150, 35, 10, 0, 20, 0, 0),
    9: ("石头守卫", 46, 90, 28, 10, 0, 15, 0, 0),
    10: ("门神", 47, 220, 48, 18, SKILL("doorGuard"), 30, 0, 0),
    11: ("弓手小妖", 48, 40, 22, 2, SKILL("ranged"), 10, 0, 0),
}


def plan_rows(plan):
    rows = [line.strip() for line in plan.strip().split("\n")]
    if len(rows) != 11 or any(len(r) != 11 for r in rows):
        raise SystemExit("gen_tables: every floor plan needs 11 lines of 11 cells")
    return rows


def map_rows(fields):
    out = []
    for floor, layout in FLOORS.items():
        rows = plan_rows(layout["plan"])
        for y in range(11):
            line = rows[10 - y]
            for x in range(11):
                ch = line[x]
                if ch not in LEGEND:
                    raise SystemExit(f"gen_tables: floor {floor} ({x}, {y}): unknown plan letter {ch!r}")
                obj = LEGEND[ch]
                if obj is None:
                    obj = layout["wall"]
                out.append((floor * 1000 + y * 11 + x + 1,
                            list(zip(fields, (floor, x, y, obj, layout["land"])))))
    return out


def table(rows):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>']
    if not rows:
        lines.append("<root/>")
        return "\n".join(lines) + "\n"
    lines.append("<root>")
    for rid, fields in rows:
        lines.append(f'  <item id="{rid}">')
        for name, value in fields:
            lines.append(f"    <{name}>{escape(str(value))}</{name}>")
        lines.append("  </item>")
    lines.append("</root>")
    return "\n".join(lines) + "\n"


def named(schema, data):
    return [(rid, list(zip(schema, values))) for rid, values in data.items()]


def write(name, rows):
    with open(os.path.join(OUT, name + ".xml"), "w", encoding="utf-8") as f:
        f.write(table(rows))


def resolve(data, ids):
    """data with every fixed id replaced by the game's number for it."""
    if isinstance(data, Fixed):
        group, name = data
        return ids[group][name]
    if isinstance(data, dict):
        return {resolve(k, ids): resolve(v, ids) for k, v in data.items()}
    if isinstance(data, tuple):
        return tuple(resolve(v, ids) for v in data)
    return data


def main():
    global MAP_OBJECTS, LEGEND, STORIES, MAP_CHANGES, MONSTERS
    try:
        rules = rules_dump.load(sys.argv[1] if len(sys.argv) > 1 else None)
    except rules_dump.RulesError as e:
        print(f"gen_tables: {e}", file=sys.stderr)
        return 66
    ids = rules["ids"]
    MAP_OBJECTS, LEGEND, STORIES, MAP_CHANGES, MONSTERS = (
        resolve(t, ids) for t in (MAP_OBJECTS, LEGEND, STORIES, MAP_CHANGES, MONSTERS))
    # The fields of each table, in the order the game reads them.
    schema = lambda name: rules_dump.fields(rules, name)
    tables = {
        "mapObj": named(schema("mapObj"), MAP_OBJECTS),
        "map": map_rows(schema("map")),
        "teleporter": [(i + 1, list(zip(schema("teleporter"), a + b))) for i, (a, b) in enumerate(TELEPORTERS)],
        "story": named(schema("story"), STORIES),
        "mapchange": named(schema("mapchange"), MAP_CHANGES),
        "numChange": named(schema("numChange"), NUM_CHANGES),
        "select": named(schema("select"), SELECTS),
        "monster": named(schema("monster"), MONSTERS),
        "storyTrigger": named(schema("storyTrigger"), STORY_TRIGGERS),
        "wallTrigger": named(schema("wallTrigger"), WALL_TRIGGERS),
        "fenceTrigger": named(schema("fenceTrigger"), FENCE_TRIGGERS),
    }
    if sorted(tables) != sorted(rules_dump.table_names(rules)):
        print(f"gen_tables: writes {sorted(tables)}, the game reads {rules_dump.table_names(rules)}", file=sys.stderr)
        return 65
    os.makedirs(OUT, exist_ok=True)
    for name in rules_dump.table_names(rules):
        write(name, tables[name])
    print(len(tables), "tables in", OUT)
    return 0


if __name__ == "__main__":
    sys.exit(main())
