#!/usr/bin/env python3
"""Checks the eleven tables under res/ResCfgs before the game sees them.

Errors are faults the game cannot live with (its loader stops on them, or a
floor breaks: a missing cell, two heroes, a stair that leads nowhere, a
reference to nothing). Warnings are things the game tolerates but that are
probably mistakes (an unreachable key, a monster without numbers).

    python3 tools/check_tables.py            # checks res/ of this checkout
    python3 tools/check_tables.py --res DIR  # another resource folder
    python3 tools/check_tables.py -q         # errors only

Exit status: 0 when there is no error, 1 otherwise.
"""

import argparse
import os
import re
import struct
import sys
import xml.parsers.expat

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_RES = os.path.normpath(os.path.join(HERE, "..", "res"))

GRID = 11
CELL_PIXELS = 98

INT, STR = "int", "str"
TABLES = {
    "mapObj": {"name": STR, "type": INT, "prefab": STR, "width": INT, "height": INT},
    "map": {"floor": INT, "posX": INT, "posY": INT, "objId": INT, "landId": INT},
    "teleporter": {"fromFloor": INT, "fromPosX": INT, "fromPosY": INT,
                   "targetFloor": INT, "targetPosX": INT, "targetPosY": INT},
    "story": {"speakerId": INT, "words": STR, "numChangeId": INT, "mapChangeId": INT,
              "nextStoryId": INT, "selectId": INT},
    "mapchange": {"floor": INT, "posX": INT, "posY": INT, "old_ObjId": INT, "new_ObjId": INT,
                  "nextMapChangId": INT},
    "numChange": {"changeType": INT, "changeNum": INT, "nextChangeId": INT},
    "select": {"speakerId": INT, "words": STR, "select01_Text": STR, "select01_numChangeId": INT,
               "select01_nextStoryId": INT, "select02_Text": STR, "select02_numChangeId": INT,
               "select02_nextStoryId": INT},
    "monster": {"name": STR, "mapObjId": INT, "hp": INT, "at": INT, "df": INT, "skillId": INT,
                "dead_gold": INT, "dead_story": INT, "dead_mapChange": INT},
    "storyTrigger": {"floor": INT, "posX": INT, "posY": INT, "storyId": INT, "switchOn": INT, "switchOff": INT},
    "wallTrigger": {"floor": INT, "posX": INT, "posY": INT, "mapChangeId": INT},
    "fenceTrigger": {"tirgger01_Floor": INT, "tirgger01_PosX": INT, "tirgger01_PosY": INT,
                     "tirgger01_MapObjId": INT, "tirgger02_Floor": INT, "tirgger02_PosX": INT,
                     "tirgger02_PosY": INT, "tirgger02_MapObjId": INT, "mapChangeId": INT},
}
# Fields whose absence breaks the floor rather than just leaving a 0.
REQUIRED = {
    "mapObj": ("type", "prefab", "width", "height"),
    "map": ("floor", "posX", "posY", "objId", "landId"),
}

T_NULL, T_LAND, T_WALL, T_MONSTER, T_NPC, T_STAIR, T_SHOP = range(7)
TYPE_NAMES = {0: "none", 1: "floor tile", 2: "wall", 3: "monster", 4: "character", 5: "stairs", 6: "shop"}
# Objects whose effect is tied to their id; the game resolves them only when
# they are not walls, monsters, characters, stairs or shops.
FIXED_ITEMS = (22, 23, 24, 25, 26, 27, 31, 32, 33, 34, 35, 83, 84, 116, 135, 161, 163, 164, 165, 166, 167,
               168, 170, 171, 172, 214, 215, 216)
FREE_GOLD_NPC = 217
HERO, STONE_DOOR, SCALDING = 35, 83, 135
DOORS = (25, 26, 27, STONE_DOOR)
FIXED_MONSTERS = (2, 4, 12, 19, 50, 63, 75)

INT_RE = re.compile(r"^\s*[+-]?\d+\s*$")


class Report:
    def __init__(self, quiet):
        self.errors = 0
        self.warnings = 0
        self.quiet = quiet

    def error(self, where, msg):
        self.errors += 1
        print(f"error: {where}: {msg}")

    def warn(self, where, msg):
        self.warnings += 1
        if not self.quiet:
            print(f"warning: {where}: {msg}")


class Node:
    def __init__(self, tag, attrs, line):
        self.tag, self.attrs, self.line = tag, attrs, line
        self.children = []
        self.text = ""
        self.stray = []   # (line, what) of comments, text and instructions where elements belong


def parse_xml(path, rep):
    """Parses with expat so that every node keeps its line number."""
    with open(path, "rb") as f:
        data = f.read()
    p = xml.parsers.expat.ParserCreate("utf-8")
    stack = []
    top = []

    def start(tag, attrs):
        n = Node(tag, attrs, p.CurrentLineNumber)
        if stack:
            stack[-1].children.append(n)
        else:
            top.append(n)
        stack.append(n)

    def end(tag):
        stack.pop()

    def chars(text):
        if stack:
            stack[-1].text += text

    def comment(text):
        if stack:
            stack[-1].stray.append((p.CurrentLineNumber, "a comment"))

    def pi(target, data_):
        if stack:
            stack[-1].stray.append((p.CurrentLineNumber, "a processing instruction"))

    p.StartElementHandler = start
    p.EndElementHandler = end
    p.CharacterDataHandler = chars
    p.CommentHandler = comment
    p.ProcessingInstructionHandler = pi
    try:
        p.Parse(data, True)
    except xml.parsers.expat.ExpatError as e:
        rep.error(path, f"not well-formed XML: {e}")
        return None
    return top[0] if top else None


def parse_int(text):
    if not INT_RE.match(text):
        return None
    v = int(text)
    return v if -2 ** 31 <= v < 2 ** 31 else None


def load_table(res, name, rep):
    """Reads one table as the game does: id -> (line, {field: value}), in file order."""
    path = os.path.join(res, "ResCfgs", name + ".xml")
    rows = {}
    if not os.path.isfile(path):
        rep.error(path, "missing (the game logs it and runs with an empty table)")
        return rows
    root = parse_xml(path, rep)
    if root is None:
        return rows
    if root.tag != "root":
        rep.error(f"{path}:{root.line}", f"the document element is <{root.tag}>, it must be <root>")
        return rows
    for line, what in root.stray:
        rep.error(f"{path}:{line}", f"{what} between rows; the loader accepts only elements there (fatal)")
    if root.text.strip():
        rep.error(path, "text between rows; the loader accepts only elements there (fatal)")
    fields = TABLES[name]
    for row in root.children:
        where = f"{path}:{row.line}"
        for line, what in row.stray:
            rep.error(f"{path}:{line}", f"{what} inside a row; the loader accepts only field elements (fatal)")
        if row.text.strip():
            rep.error(where, "text inside a row; the loader accepts only field elements (fatal)")
        if "id" not in row.attrs:
            rep.warn(where, f"<{row.tag}> has no id attribute; the game skips it")
            continue
        rid = parse_int(row.attrs["id"])
        if rid is None:
            rep.error(where, f"id {row.attrs['id']!r} is not a 32-bit integer (fatal)")
            continue
        if rid in rows:
            rep.error(where, f"id {rid} appears twice (fatal; first at line {rows[rid][0]})")
            continue
        values = {}
        for f in row.children:
            fw = f"{path}:{f.line}"
            for line, what in f.stray:
                rep.error(f"{path}:{line}", f"{what} inside <{f.tag}> (fatal)")
            if f.children:
                rep.error(fw, f"<{f.tag}> holds elements; a field holds only text")
            if f.tag not in fields:
                rep.warn(fw, f"row {rid}: <{f.tag}> is no field of {name}; the game ignores it")
                continue
            if f.tag in values:
                rep.warn(fw, f"row {rid}: <{f.tag}> given twice; the last one wins")
            if fields[f.tag] == INT:
                v = parse_int(f.text)
                if v is None:
                    rep.error(fw, f"row {rid}: <{f.tag}> {f.text!r} is not a 32-bit integer (fatal)")
                    v = 0
                values[f.tag] = v
            else:
                values[f.tag] = f.text
        for req in REQUIRED.get(name, ()):
            if req not in values:
                rep.error(where, f"row {rid}: <{req}> is missing")
        for fname, ftype in fields.items():
            values.setdefault(fname, 0 if ftype == INT else "")
        rows[rid] = (row.line, values)
    return rows


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


class Checker:
    def __init__(self, res, rep):
        self.res = res
        self.rep = rep
        self.t = {name: load_table(res, name, rep) for name in TABLES}
        self.cells = {}   # (floor, x, y) -> (map row id, objId)

    def where(self, table, rid):
        line = self.t[table][rid][0]
        return f"{os.path.join(self.res, 'ResCfgs', table + '.xml')}:{line} ({table} {rid})"

    def obj(self, oid):
        row = self.t["mapObj"].get(oid)
        return row[1] if row else None

    def exists(self, table, rid):
        return rid in self.t[table]

    # --- map objects ---------------------------------------------------
    def check_map_objects(self):
        pics = os.path.join(self.res, "Img", "MapObj")
        for oid, (_, v) in self.t["mapObj"].items():
            w = self.where("mapObj", oid)
            if v["type"] not in TYPE_NAMES:
                self.rep.error(w, f"type {v['type']} is none of 0 to 6")
            if v["width"] < 1 or v["height"] < 1:
                self.rep.error(w, f"size {v['width']} x {v['height']}: both must be at least 1")
            if not v["name"].strip():
                self.rep.warn(w, "has no name")
            if oid >= 400:
                self.rep.warn(w, "ids of map objects are kept below 400")
            if not v["prefab"]:
                self.rep.error(w, "has no prefab (picture name)")
                continue
            pic = os.path.join(pics, v["prefab"] + ".png")
            if not os.path.isfile(pic):
                self.rep.error(w, f"picture {pic} does not exist")
                continue
            size = png_size(pic)
            want = (CELL_PIXELS * max(1, v["width"]), CELL_PIXELS * max(1, v["height"]))
            if size is None:
                self.rep.error(w, f"{pic} is not a PNG file")
            elif v["type"] != T_LAND and tuple(size) != want:
                self.rep.warn(w, f"{pic} is {size[0]} x {size[1]} pixels; a {v['width']} x {v['height']} "
                                 f"object is drawn at {want[0]} x {want[1]}")
        for oid in FIXED_ITEMS:
            v = self.obj(oid)
            if v is None:
                (self.rep.error if oid == HERO else self.rep.warn)(
                    "mapObj", f"id {oid} has a fixed role in the game but no row")
            elif v["type"] in (T_WALL, T_MONSTER, T_NPC, T_STAIR, T_SHOP):
                self.rep.error(self.where("mapObj", oid),
                               f"id {oid} has a fixed role but type {v['type']} ({TYPE_NAMES[v['type']]}); "
                               "its effect would never happen")
        v = self.obj(FREE_GOLD_NPC)
        if v is not None and v["type"] != T_NPC:
            self.rep.warn(self.where("mapObj", FREE_GOLD_NPC), "the free-gold character must be a character (type 4)")

    # --- floors ---------------------------------------------------------
    def check_map(self):
        floors = {}
        for rid, (_, v) in self.t["map"].items():
            w = self.where("map", rid)
            f, x, y = v["floor"], v["posX"], v["posY"]
            if not (0 <= x < GRID and 0 <= y < GRID):
                self.rep.error(w, f"cell ({x}, {y}) is outside the 11 x 11 grid")
                continue
            if (f, x, y) in self.cells:
                self.rep.error(w, f"floor {f} cell ({x}, {y}) already has row {self.cells[(f, x, y)][0]}")
                continue
            self.cells[(f, x, y)] = (rid, v["objId"])
            floors.setdefault(f, []).append(rid)
            oid, lid = v["objId"], v["landId"]
            if oid and self.obj(oid) is None:
                self.rep.error(w, f"objId {oid} names no map object")
            elif oid and self.obj(oid)["type"] == T_LAND:
                self.rep.warn(w, f"objId {oid} is a floor tile standing as an object")
            if lid == 0:
                self.rep.warn(w, "landId 0: the cell has no floor tile")
            elif self.obj(lid) is None:
                self.rep.error(w, f"landId {lid} names no map object")
            elif self.obj(lid)["type"] != T_LAND:
                self.rep.warn(w, f"landId {lid} is not a floor tile (type 1)")
        for f, rows in sorted(floors.items()):
            if len(rows) != GRID * GRID:
                missing = [(x, y) for y in range(GRID) for x in range(GRID) if (f, x, y) not in self.cells]
                self.rep.error("map", f"floor {f} has {len(rows)} cells, expected 121; missing {missing[:8]}"
                                      + (" ..." if len(missing) > 8 else ""))
            heroes = [rid for rid in rows if self.cells_obj_of(rid) == HERO]
            if len(heroes) != 1:
                self.rep.error("map", f"floor {f} has {len(heroes)} hero objects (id 35), expected exactly one")
        self.floors = floors
        self.check_footprints()

    def cells_obj_of(self, rid):
        return self.t["map"][rid][1]["objId"]

    def check_footprints(self):
        for (f, x, y), (rid, oid) in sorted(self.cells.items()):
            v = self.obj(oid) if oid else None
            if not v or (v["width"] == 1 and v["height"] == 1):
                continue
            for c in range(v["width"]):
                for r in range(v["height"]):
                    if c == 0 and r == 0:
                        continue
                    cx, cy = x + c, y + r
                    if not (cx < GRID and cy < GRID):
                        self.rep.error(self.where("map", rid), f"object {oid} ({v['width']} x {v['height']}) "
                                                               f"reaches past the grid at ({cx}, {cy})")
                    elif self.cells.get((f, cx, cy), (0, 0))[1]:
                        self.rep.error(self.where("map", rid), f"object {oid} covers ({cx}, {cy}), which holds "
                                                               f"object {self.cells[(f, cx, cy)][1]} too")

    def obj_at(self, f, x, y):
        return self.cells.get((f, x, y), (None, 0))[1]

    def has_cell(self, f, x, y):
        return (f, x, y) in self.cells

    # --- stairs ---------------------------------------------------------
    def check_teleporters(self):
        sources = set()
        for rid, (_, v) in self.t["teleporter"].items():
            w = self.where("teleporter", rid)
            src = (v["fromFloor"], v["fromPosX"], v["fromPosY"])
            dst = (v["targetFloor"], v["targetPosX"], v["targetPosY"])
            sources.add(src)
            if not self.has_cell(*src):
                self.rep.error(w, f"from cell {src} has no map row")
            else:
                o = self.obj(self.obj_at(*src))
                if not o or o["type"] != T_STAIR:
                    self.rep.error(w, f"from cell {src} holds no stairs (object {self.obj_at(*src)})")
            if v["targetFloor"] not in self.floors:
                self.rep.error(w, f"target floor {v['targetFloor']} has no cells")
            elif not self.has_cell(*dst):
                self.rep.error(w, f"target cell {dst} has no map row")
            else:
                oid = self.obj_at(*dst)
                o = self.obj(oid)
                if o and oid != HERO and (o["type"] in (T_WALL, T_MONSTER, T_NPC, T_STAIR, T_SHOP) or oid in DOORS):
                    self.rep.error(w, f"target cell {dst} holds object {oid} ({o['name']}); the hero would "
                                      "stand inside it")
                elif o and oid not in (HERO, SCALDING):
                    self.rep.warn(w, f"target cell {dst} holds object {oid}; the hero arrives on top of it")
        for (f, x, y), (rid, oid) in sorted(self.cells.items()):
            o = self.obj(oid) if oid else None
            if o and o["type"] == T_STAIR and (f, x, y) not in sources:
                self.rep.warn(self.where("map", rid), f"stairs on floor {f} at ({x}, {y}) have no teleporter "
                                                      "row: taking them leads nowhere")

    # --- stories and chains ----------------------------------------------
    def ref(self, table, rid, field, target, allow_zero=True, level="error"):
        v = self.t[table][rid][1][field]
        if v == 0 and allow_zero:
            return
        if not self.exists(target, v):
            getattr(self.rep, level)(self.where(table, rid), f"{field} {v} names no row of {target}")

    def chain(self, table, field, label):
        rows = self.t[table]
        for start in rows:
            seen = set()
            cur = start
            while cur and cur in rows:
                if cur in seen:
                    self.rep.error(self.where(table, start), f"the {label} chain from {start} loops back to {cur}")
                    break
                seen.add(cur)
                cur = rows[cur][1][field]

    def check_stories(self):
        for rid, (_, v) in self.t["story"].items():
            if self.obj(v["speakerId"]) is None:
                self.rep.error(self.where("story", rid), f"speakerId {v['speakerId']} names no map object")
            if not v["words"].strip():
                self.rep.warn(self.where("story", rid), "has no words")
            self.ref("story", rid, "nextStoryId", "story")
            self.ref("story", rid, "numChangeId", "numChange")
            self.ref("story", rid, "mapChangeId", "mapchange")
            self.ref("story", rid, "selectId", "select")
        self.chain("story", "nextStoryId", "story")
        for rid, (_, v) in self.t["select"].items():
            if self.obj(v["speakerId"]) is None:
                self.rep.warn(self.where("select", rid), f"speakerId {v['speakerId']} names no map object")
            for k in ("01", "02"):
                self.ref("select", rid, f"select{k}_numChangeId", "numChange")
                self.ref("select", rid, f"select{k}_nextStoryId", "story")
                if not v[f"select{k}_Text"].strip():
                    self.rep.warn(self.where("select", rid), f"choice {k} has no text")
        for rid, (_, v) in self.t["numChange"].items():
            if not 1 <= v["changeType"] <= 9:
                self.rep.warn(self.where("numChange", rid), f"changeType {v['changeType']} changes nothing")
            self.ref("numChange", rid, "nextChangeId", "numChange")
        self.chain("numChange", "nextChangeId", "number-change")
        for rid, (_, v) in self.t["mapchange"].items():
            w = self.where("mapchange", rid)
            cell = (v["floor"], v["posX"], v["posY"])
            if not self.has_cell(*cell):
                self.rep.error(w, f"cell {cell} has no map row, so the change would never show")
            elif v["old_ObjId"] and self.obj_at(*cell) not in (v["old_ObjId"],):
                self.rep.warn(w, f"old_ObjId {v['old_ObjId']} but the table places {self.obj_at(*cell)} there")
            if v["new_ObjId"] and self.obj(v["new_ObjId"]) is None:
                self.rep.warn(w, f"new_ObjId {v['new_ObjId']} names no map object: the cell is emptied")
            self.ref("mapchange", rid, "nextMapChangId", "mapchange")
        self.chain("mapchange", "nextMapChangId", "map-change")

    # --- monsters -------------------------------------------------------
    def check_monsters(self):
        by_obj = {}
        for rid, (_, v) in self.t["monster"].items():
            w = self.where("monster", rid)
            o = self.obj(v["mapObjId"])
            if o is None:
                self.rep.error(w, f"mapObjId {v['mapObjId']} names no map object")
            elif o["type"] != T_MONSTER:
                self.rep.error(w, f"mapObjId {v['mapObjId']} is a {TYPE_NAMES.get(o['type'], '?')}, not a monster")
            if v["mapObjId"] in by_obj:
                self.rep.warn(w, f"monster {by_obj[v['mapObjId']]} already shows as object {v['mapObjId']}; "
                                 "the last row wins")
            by_obj[v["mapObjId"]] = rid
            if rid in FIXED_MONSTERS:
                self.rep.warn(w, f"monster id {rid} has a fixed role in the game (its numbers are changed)")
            if v["hp"] <= 0:
                self.rep.error(w, f"hp {v['hp']}: a monster needs life")
            if not 0 <= v["skillId"] <= 11:
                self.rep.warn(w, f"skillId {v['skillId']} is none of 0 to 11")
            if not v["name"].strip():
                self.rep.warn(w, "has no name")
            self.ref("monster", rid, "dead_story", "story")
            self.ref("monster", rid, "dead_mapChange", "mapchange")
        for (f, x, y), (rid, oid) in sorted(self.cells.items()):
            o = self.obj(oid) if oid else None
            if o and o["type"] == T_MONSTER and oid not in by_obj:
                self.rep.warn(self.where("map", rid), f"monster object {oid} on floor {f} at ({x}, {y}) has no "
                                                      "monster row: it vanishes when touched")

    # --- triggers -------------------------------------------------------
    def check_triggers(self):
        for rid, (_, v) in self.t["storyTrigger"].items():
            w = self.where("storyTrigger", rid)
            cell = (v["floor"], v["posX"], v["posY"])
            o = self.obj(self.obj_at(*cell)) if self.has_cell(*cell) else None
            if not self.has_cell(*cell):
                self.rep.error(w, f"cell {cell} has no map row")
            elif not o or o["type"] != T_NPC:
                self.rep.warn(w, f"cell {cell} holds no character; only characters start story triggers")
            self.ref("storyTrigger", rid, "storyId", "story", allow_zero=False)
            self.ref("storyTrigger", rid, "switchOn", "story", level="warn")
            self.ref("storyTrigger", rid, "switchOff", "story", level="warn")
        for rid, (_, v) in self.t["wallTrigger"].items():
            w = self.where("wallTrigger", rid)
            cell = (v["floor"], v["posX"], v["posY"])
            o = self.obj(self.obj_at(*cell)) if self.has_cell(*cell) else None
            if not o or o["type"] != T_WALL:
                self.rep.error(w, f"cell {cell} holds no wall")
            self.ref("wallTrigger", rid, "mapChangeId", "mapchange", allow_zero=False)
        for rid, (_, v) in self.t["fenceTrigger"].items():
            w = self.where("fenceTrigger", rid)
            for k in ("01", "02"):
                cell = (v[f"tirgger{k}_Floor"], v[f"tirgger{k}_PosX"], v[f"tirgger{k}_PosY"])
                if not self.has_cell(*cell):
                    self.rep.error(w, f"watched cell {cell} has no map row")
                expect = v[f"tirgger{k}_MapObjId"]
                if expect and self.obj(expect) is None:
                    self.rep.warn(w, f"tirgger{k}_MapObjId {expect} names no map object")
            self.ref("fenceTrigger", rid, "mapChangeId", "mapchange", allow_zero=False)

    # --- reachability ---------------------------------------------------
    def check_reachable(self):
        """Flood fill from the hero and the stair arrivals of each floor, as if
        every door were open and every monster beaten: what stays unreached
        can never be collected."""
        opening = {(v["floor"], v["posX"], v["posY"]) for _, v in self.t["wallTrigger"].values()}
        for f in sorted(self.floors):
            starts = [(x, y) for (ff, x, y), (_, oid) in self.cells.items() if ff == f and oid == HERO]
            starts += [(v["targetPosX"], v["targetPosY"]) for _, v in self.t["teleporter"].values()
                       if v["targetFloor"] == f]
            covered = {}
            for (ff, x, y), (_, oid) in self.cells.items():
                o = self.obj(oid) if oid else None
                if ff == f and o:
                    for c in range(o["width"]):
                        for r in range(o["height"]):
                            covered[(x + c, y + r)] = (oid, o)
            seen = set()
            todo = [s for s in starts if 0 <= s[0] < GRID and 0 <= s[1] < GRID]
            while todo:
                x, y = todo.pop()
                if (x, y) in seen:
                    continue
                oid, o = covered.get((x, y), (0, None))
                if o and o["type"] == T_WALL and (f, x, y) not in opening:
                    continue
                seen.add((x, y))
                if o and o["type"] in (T_NPC, T_SHOP) and oid != HERO:
                    continue   # reached, but the hero cannot walk through
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < GRID and 0 <= ny < GRID:
                        todo.append((nx, ny))
            for (ff, x, y), (rid, oid) in sorted(self.cells.items()):
                o = self.obj(oid) if oid else None
                if ff != f or not o or o["type"] == T_WALL or oid == HERO:
                    continue
                cells = [(x + c, y + r) for c in range(o["width"]) for r in range(o["height"])]
                if not any(c in seen for c in cells):
                    self.rep.warn(self.where("map", rid), f"{o['name']} (object {oid}) on floor {f} at ({x}, {y}) "
                                                          "cannot be reached")

    def run(self):
        self.check_map_objects()
        self.check_map()
        self.check_teleporters()
        self.check_stories()
        self.check_monsters()
        self.check_triggers()
        self.check_reachable()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--res", default=DEFAULT_RES, help="resource folder holding ResCfgs/ and Img/ (default: res/)")
    ap.add_argument("-q", "--quiet", action="store_true", help="print errors only")
    args = ap.parse_args()
    rep = Report(args.quiet)
    Checker(args.res, rep).run()
    print(f"check_tables: {rep.errors} error(s), {rep.warnings} warning(s)")
    return 1 if rep.errors else 0


if __name__ == "__main__":
    sys.exit(main())
