#!/usr/bin/env python3
"""Compiles the tower's source in content/ into the eleven tables.

    python3 tools/build_tower.py                 # writes res/ResCfgs, the shipped tower
    python3 tools/build_tower.py --out DIR       # writes DIR/*.xml
    python3 tools/build_tower.py --verify DIR    # exit 1 when DIR differs

The source (content/README.md describes it): objects.toml (map objects and
the one legend of plan letters), monsters.toml, story.toml (the pages and
chains that are not tied to one floor) and floors/*.toml, one file per floor
with its 11 x 11 plan, its characters, pages, triggers and changes.

The output depends only on the source: rows are written in a fixed order
(floors in climbing order, then ids as given), so compiling twice gives the
same bytes and CI can compare the committed tables with a fresh compile.
"""

import argparse
import glob
import os
import re
import sys
import tomllib
from xml.sax.saxutils import escape

import rules_dump

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
CONTENT = os.path.join(ROOT, "content")
DEFAULT_OUT = os.path.join(ROOT, "res", "ResCfgs")

STAIRS_UP, STAIRS_DOWN = 10, 11
# What the game fixes, asked of the game (pilgrim --dump-rules) by main():
# the order a pilgrim climbs (the flight list), the hero's object, the grid,
# the teleporter row that is the story's own jump (stairs never take it), the
# tables' fields and which of them hold text.
CLIMB, HERO, SIZE, RESERVED_TELEPORTERS, SCHEMA, STRING_FIELDS = [], 0, 0, set(), {}, set()


def use_rules(rules):
    global CLIMB, HERO, SIZE, RESERVED_TELEPORTERS, SCHEMA, STRING_FIELDS
    CLIMB = list(rules["climb"])
    HERO = rules["ids"]["obj"]["hero"]
    SIZE = rules["grid"]["width"]
    RESERVED_TELEPORTERS = {rules["ids"]["row"]["returnTeleporter"]}
    SCHEMA = {name: rules_dump.fields(rules, name) for name in rules_dump.table_names(rules)}
    STRING_FIELDS = rules_dump.text_fields(rules)


class SourceError(Exception):
    pass



class Row(dict):
    """A row of the source; a field it lacks is reported with its file."""

    def __init__(self, fields, what, path):
        super().__init__(fields)
        self.what, self.path = what, path

    def __missing__(self, key):
        raise SourceError(f"{rel(self.path)}: {self.what}: no '{key}'")


def load(path):
    try:
        with open(path, "rb") as f:
            return tomllib.load(f)
    except tomllib.TOMLDecodeError as e:
        m = re.search(r"at line (\d+)", str(e))
        where = f"{rel(path)}:{m.group(1)}" if m else rel(path)
        raise SourceError(f"{where}: {e}") from None


def rel(path):
    return os.path.relpath(path, ROOT)


FLOOR_KEY, GRID_KEY = r"^floor\s*=", r"^grid\s*="


def at(path, pattern, after=None):
    """FILE:LINE of the first line of the source matching the pattern (a
    regular expression), after the first line matching `after` when given;
    the file alone when none does (TOML keeps no positions)."""
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError:
        return rel(path)
    start = 0
    if after is not None:
        start = next((i + 1 for i, ln in enumerate(lines) if re.search(after, ln)), 0)
    for i in range(start, len(lines)):
        if re.search(pattern, lines[i]):
            return f"{rel(path)}:{i + 1}"
    return rel(path)


class Tower:
    def __init__(self, content):
        self.content = content
        self.objects = {}      # id -> dict
        self.legend = {}       # letter -> object id (None: the floor's wall)
        self.tables = {name: {} for name in (
            "story", "select", "numChange", "mapchange", "storyTrigger",
            "wallTrigger", "fenceTrigger", "teleporter", "monster")}
        self.origin = {}       # (table, id) -> file that defined it
        self.floors = {}       # floor -> parsed floor dict
        self.floor_files = {}

    # --- reading -------------------------------------------------------
    def add(self, table, rid, fields, path):
        if not isinstance(rid, int):
            raise SourceError(f"{rel(path)}: {table} row without an integer id: {fields}")
        key = (table, rid)
        if key in self.origin:
            where = at(path, r"^\s*id\s*=\s*" + str(rid) + r"\b")
            raise SourceError(f"{where}: {table} id {rid} is already defined in {self.origin[key]}")
        self.origin[key] = rel(path)
        self.tables[table][rid] = Row(fields, f"{table} {rid}", path)

    def read_objects(self):
        path = os.path.join(self.content, "objects.toml")
        doc = load(path)
        self.legend["#"] = None
        self.legend["."] = 0
        self.legend["_"] = 0
        for o in doc.get("object", []):
            o = Row(o, f"object {o.get('id')}", path)
            oid = o["id"]
            if oid in self.objects:
                raise SourceError(f"{rel(path)}: map object {oid} twice")
            self.objects[oid] = o
            ch = o.get("char")
            if ch is not None:
                if len(ch) != 1:
                    raise SourceError(f"{rel(path)}: object {oid}: char {ch!r} must be one letter")
                if ch in self.legend:
                    raise SourceError(f"{rel(path)}: object {oid}: letter {ch!r} already stands for "
                                      f"{self.legend[ch]}")
                self.legend[ch] = oid

    def read_chains(self, doc, path, floor=None):
        for p in doc.get("page", []):
            self.add("story", p.get("id"), p, path)
        for s in doc.get("select", []):
            self.add("select", s.get("id"), s, path)
        for n in doc.get("num", []):
            self.add("numChange", n.get("id"), n, path)
        for c in doc.get("change", []):
            c = dict(c)
            c.setdefault("floor", floor)
            if c["floor"] is None:
                raise SourceError(f"{rel(path)}: map change {c.get('id')} needs a floor")
            self.add("mapchange", c.get("id"), c, path)
        for t in doc.get("teleporter", []):
            self.add("teleporter", t.get("id"), t, path)

    def read_story(self):
        path = os.path.join(self.content, "story.toml")
        self.read_chains(load(path), path)

    def read_monsters(self):
        path = os.path.join(self.content, "monsters.toml")
        for m in load(path).get("monster", []):
            self.add("monster", m.get("id"), m, path)

    def read_floors(self):
        for path in sorted(glob.glob(os.path.join(self.content, "floors", "*.toml"))):
            doc = load(path)
            floor = doc.get("floor")
            if floor not in CLIMB:
                raise SourceError(f"{at(path, FLOOR_KEY)}: floor {floor!r} is not a floor of the tower")
            if floor in self.floors:
                raise SourceError(f"{at(path, FLOOR_KEY)}: floor {floor} is already drawn in {self.floor_files[floor]}")
            doc["plan"] = self.parse_plan(doc, path)
            self.floors[floor] = doc
            self.floor_files[floor] = rel(path)
            self.read_chains(doc, path, floor)
            for i, t in enumerate(doc.get("talk", [])):
                self.add_trigger("storyTrigger", t, floor, path)
            for t in doc.get("wallgate", []):
                self.add_trigger("wallTrigger", t, floor, path)
            for t in doc.get("fence", []):
                self.add_trigger("fenceTrigger", t, floor, path)

    def add_trigger(self, table, t, floor, path):
        t = dict(t)
        t["floor"] = floor
        self.add(table, t.get("id"), t, path)

    def parse_plan(self, doc, path):
        lines = [ln.strip() for ln in doc.get("grid", "").strip("\n").split("\n")]
        lines = [ln for ln in lines if ln]
        if len(lines) != SIZE or any(len(ln) != SIZE for ln in lines):
            raise SourceError(f"{at(path, GRID_KEY)}: the grid needs {SIZE} lines of {SIZE} letters")
        plan = {}
        for row, line in enumerate(lines):
            y = SIZE - 1 - row
            for x, ch in enumerate(line):
                if ch not in self.legend:
                    where = at(path, "^" + re.escape(line) + "$", after=GRID_KEY)
                    raise SourceError(f"{where}: cell ({x}, {y}): letter {ch!r} is not in the legend")
                oid = self.legend[ch]
                if oid is None:
                    oid = doc.get("wall", 3)
                plan[(x, y)] = oid
        return plan

    # --- derived rows --------------------------------------------------
    def arrival(self, floor, stair_id, key):
        """Where a pilgrim stands after taking the stairs into `floor`: the
        floor's own choice, else the nearest free cell beside its stairs from
        which the floor's other stairs can be walked to (a cell cut off from
        the floor by the stairs themselves is a trap)."""
        doc = self.floors[floor]
        plan = doc["plan"]
        onward = STAIRS_UP if stair_id == STAIRS_DOWN else STAIRS_DOWN
        if key in doc:
            x, y = doc[key]
            if not self.leads_on(plan, (x, y)):
                raise SourceError(f"{self.floor_files[floor]}: {key} ({x}, {y}) is walled in: "
                                  f"no cell beside it leads anywhere but the stairs")
            if onward in plan.values() and not self.reaches(floor, (x, y), onward):
                raise SourceError(f"{self.floor_files[floor]}: {key} ({x}, {y}) cannot reach the floor's "
                                  f"{'up' if onward == STAIRS_UP else 'down'} stairs, even through every "
                                  f"door, monster and item")
            return x, y
        # A floor left by the story rather than by stairs (no up stairs)
        # receives the pilgrim beside the stairs it has.
        if stair_id not in plan.values():
            stair_id = STAIRS_UP if stair_id == STAIRS_DOWN else STAIRS_DOWN
        first = None
        for (x, y), oid in sorted(plan.items(), key=lambda kv: (kv[0][1], kv[0][0])):
            if oid != stair_id:
                continue
            # The nearest free cell, the four neighbours first.
            ring = sorted(plan, key=lambda c: (abs(c[0] - x) + abs(c[1] - y), c[1] != y, c[1], c[0]))
            for c in ring[1:]:
                if plan[c] in (0, HERO) and self.leads_on(plan, c):
                    if onward not in plan.values() or self.reaches(floor, c, onward):
                        return c
                    first = first or c
        if first is not None:
            raise SourceError(f"{self.floor_files[floor]}: no cell beside its stairs ({stair_id}) leads to its "
                              f"{'up' if onward == STAIRS_UP else 'down'} stairs (nearest: {first}); "
                              f"give {key}")
        raise SourceError(f"{self.floor_files[floor]}: no free cell beside its stairs ({stair_id}) for "
                          f"{key}")

    def reaches(self, floor, start, goal):
        """Whether a pilgrim at `start` could walk to stairs `goal` if every
        door opened, every monster fell and every item were taken: walls
        (but those a wall gate opens), other stairs and shops stop him."""
        plan = self.floors[floor]["plan"]
        gates = {tuple(t["at"]) for t in self.floors[floor].get("wallgate", [])}
        seen, todo = {start}, [start]
        while todo:
            x, y = todo.pop()
            for c in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                if c not in plan or c in seen:
                    continue
                oid = plan[c]
                if oid == goal:
                    return True
                kind = 0 if oid in (0, HERO) else self.objects[oid]["type"]
                if kind in (5, 6) or (kind == 2 and c not in gates):
                    continue
                seen.add(c)
                todo.append(c)
        return False

    def leads_on(self, plan, cell):
        """False when every neighbour of `cell` is off the board, a wall,
        stairs, a character or a shop: a pilgrim set down there could only
        walk back the way he came (a character stays where he stands after
        his words). Doors, monsters and items count as a way on."""
        x, y = cell
        for c in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
            if c not in plan:
                continue
            oid = plan[c]
            if oid in (0, HERO) or self.objects[oid]["type"] not in (2, 4, 5, 6):
                return True
        return False

    def stairs(self):
        rows = []
        for floor in CLIMB:
            if floor not in self.floors:
                continue
            i = CLIMB.index(floor)
            for (x, y), oid in sorted(self.floors[floor]["plan"].items(), key=lambda kv: (kv[0][1], kv[0][0])):
                if oid == STAIRS_UP:
                    target = CLIMB[i + 1] if i + 1 < len(CLIMB) else None
                    arrive, back = "arrive_up", STAIRS_DOWN
                elif oid == STAIRS_DOWN:
                    target = CLIMB[i - 1] if i > 0 else None
                    arrive, back = "arrive_down", STAIRS_UP
                else:
                    continue
                if target is None or target not in self.floors:
                    raise SourceError(f"{self.floor_files[floor]}: stairs at ({x}, {y}) lead to a floor "
                                      f"that is not drawn")
                tx, ty = self.arrival(target, back, arrive)
                rows.append({"fromFloor": floor, "fromPosX": x, "fromPosY": y,
                             "targetFloor": target, "targetPosX": tx, "targetPosY": ty})
        return rows

    # --- writing -------------------------------------------------------
    def build(self):
        self.read_objects()
        self.read_story()
        self.read_monsters()
        self.read_floors()
        out = {}
        out["mapObj"] = [(oid, [("name", o["name"]), ("type", o["type"]), ("prefab", o["prefab"]),
                                ("width", o.get("width", 1)), ("height", o.get("height", 1))])
                         for oid, o in sorted(self.objects.items())]
        cells = []
        for floor in CLIMB:
            if floor not in self.floors:
                continue
            doc = self.floors[floor]
            plan = dict(doc["plan"])
            if HERO not in plan.values():
                hx, hy = self.hero_cell(floor)
                plan[(hx, hy)] = HERO
            for y in range(SIZE):
                for x in range(SIZE):
                    cells.append((floor * 1000 + y * SIZE + x + 1,
                                  [("floor", floor), ("posX", x), ("posY", y), ("objId", plan[(x, y)]),
                                   ("landId", doc.get("land", 1))]))
        # In id order: the game indexes a table by id and need not sort one
        # written that way. A floor's rows keep their order (row by row from
        # the bottom), which is the order the map builds its objects in.
        out["map"] = sorted(cells, key=lambda r: r[0])
        tele = []
        used = set(self.tables["teleporter"]) | RESERVED_TELEPORTERS
        next_id = 1
        for r in self.stairs():
            while next_id in used:
                next_id += 1
            used.add(next_id)
            tele.append((next_id, list(r.items())))
        # Explicit rows (the story's jumps) come last, so that flying to a
        # floor takes its stairs' arrival first.
        for rid, t in sorted(self.tables["teleporter"].items()):
            f, x, y = t["from"]
            tf, tx, ty = t["to"]
            tele.append((rid, [("fromFloor", f), ("fromPosX", x), ("fromPosY", y),
                               ("targetFloor", tf), ("targetPosX", tx), ("targetPosY", ty)]))
        out["teleporter"] = tele
        out["story"] = [(rid, [("speakerId", p["speaker"]), ("words", p["words"]),
                               ("numChangeId", p.get("num", 0)), ("mapChangeId", p.get("change", 0)),
                               ("nextStoryId", p.get("next", 0)), ("selectId", p.get("select", 0))])
                        for rid, p in sorted(self.tables["story"].items())]
        out["mapchange"] = [(rid, [("floor", c["floor"]), ("posX", c["at"][0]), ("posY", c["at"][1]),
                                   ("old_ObjId", c["old"]), ("new_ObjId", c.get("new", 0)),
                                   ("nextMapChangId", c.get("next", 0))])
                            for rid, c in sorted(self.tables["mapchange"].items())]
        out["numChange"] = [(rid, [("changeType", n["type"]), ("changeNum", n["amount"]),
                                   ("nextChangeId", n.get("next", 0))])
                            for rid, n in sorted(self.tables["numChange"].items())]
        out["select"] = [(rid, [("speakerId", s["speaker"]), ("words", s["words"]),
                                ("select01_Text", s["text1"]), ("select01_numChangeId", s.get("num1", 0)),
                                ("select01_nextStoryId", s.get("next1", 0)),
                                ("select02_Text", s["text2"]), ("select02_numChangeId", s.get("num2", 0)),
                                ("select02_nextStoryId", s.get("next2", 0))])
                         for rid, s in sorted(self.tables["select"].items())]
        out["monster"] = [(rid, [("name", m["name"]), ("mapObjId", m["obj"]), ("hp", m["hp"]), ("at", m["at"]),
                                 ("df", m["df"]), ("skillId", m.get("skill", 0)), ("dead_gold", m.get("gold", 0)),
                                 ("dead_story", m.get("story", 0)), ("dead_mapChange", m.get("change", 0))])
                          for rid, m in sorted(self.tables["monster"].items())]
        out["storyTrigger"] = [(rid, [("floor", t["floor"]), ("posX", t["at"][0]), ("posY", t["at"][1]),
                                      ("storyId", t["page"]), ("switchOn", t.get("on", 0)),
                                      ("switchOff", t.get("off", 0))])
                               for rid, t in self.in_climb("storyTrigger")]
        out["wallTrigger"] = [(rid, [("floor", t["floor"]), ("posX", t["at"][0]), ("posY", t["at"][1]),
                                     ("mapChangeId", t["change"])])
                              for rid, t in self.in_climb("wallTrigger")]
        out["fenceTrigger"] = [(rid, [("tirgger01_Floor", t["floor"]), ("tirgger01_PosX", t["a"][0]),
                                      ("tirgger01_PosY", t["a"][1]), ("tirgger01_MapObjId", t.get("a_obj", 0)),
                                      ("tirgger02_Floor", t["floor"]), ("tirgger02_PosX", t["b"][0]),
                                      ("tirgger02_PosY", t["b"][1]), ("tirgger02_MapObjId", t.get("b_obj", 0)),
                                      ("mapChangeId", t["change"])])
                               for rid, t in self.in_climb("fenceTrigger")]
        return out

    def in_climb(self, table):
        # Trigger tables are walked in file order and the first row that
        # passes wins, so rows keep the order of the floor file.
        rows = self.tables[table]
        return sorted(rows.items(), key=lambda kv: (CLIMB.index(kv[1]["floor"]), kv[0]))

    def hero_cell(self, floor):
        if floor == CLIMB[0]:
            raise SourceError(f"{self.floor_files[floor]}: the first floor needs its hero letter")
        return self.arrival(floor, STAIRS_DOWN, "arrive_up") if STAIRS_DOWN in self.floors[floor]["plan"].values() \
            else self.any_free(floor)

    def any_free(self, floor):
        for (x, y), oid in sorted(self.floors[floor]["plan"].items(), key=lambda kv: (kv[0][1], kv[0][0])):
            if oid == 0:
                return x, y
        raise SourceError(f"{self.floor_files[floor]}: no free cell for the hero marker")


def table_text(rows):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>']
    if not rows:
        return lines[0] + "\n<root/>\n"
    lines.append("<root>")
    for rid, fields in rows:
        lines.append(f'  <item id="{rid}">')
        for name, value in fields:
            lines.append(f"    <{name}>{escape(str(value))}</{name}>")
        lines.append("  </item>")
    lines.append("</root>")
    return "\n".join(lines) + "\n"


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--content", default=CONTENT)
    ap.add_argument("--out", default=DEFAULT_OUT)
    ap.add_argument("--verify", metavar="DIR", help="compare with the tables in DIR instead of writing")
    ap.add_argument("--pilgrim", help="the game binary to ask for its rules (default: build/pilgrim)")
    args = ap.parse_args(argv)
    try:
        use_rules(rules_dump.load(args.pilgrim))
    except rules_dump.RulesError as e:
        print(f"build_tower: {e}", file=sys.stderr)
        return 66
    try:
        tables = Tower(args.content).build()
    except (SourceError, KeyError, TypeError, ValueError) as e:
        print(f"build_tower: {e}", file=sys.stderr)
        return 65
    if sorted(tables) != sorted(SCHEMA):
        print(f"build_tower: the source makes the tables {sorted(tables)}, the game reads {sorted(SCHEMA)}",
              file=sys.stderr)
        return 65
    for name, rows in tables.items():
        for rid, fields in rows:
            if [f for f, _ in fields] != SCHEMA[name]:
                print(f"build_tower: {name} {rid}: fields {[f for f, _ in fields]}, the game reads {SCHEMA[name]}",
                      file=sys.stderr)
                return 65
    for name, rows in tables.items():
        for rid, fields in rows:
            for field, value in fields:
                if field not in STRING_FIELDS and (not isinstance(value, int) or isinstance(value, bool)):
                    print(f"build_tower: {name} {rid}: {field} {value!r} is not an integer", file=sys.stderr)
                    return 65
    texts = {name: table_text(rows) for name, rows in tables.items()}
    if args.verify:
        stale = []
        for name, text in texts.items():
            path = os.path.join(args.verify, name + ".xml")
            try:
                with open(path, encoding="utf-8") as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                stale.append(rel(path))
        if stale:
            print("build_tower: these tables differ from their source (run tools/build_tower.py): " +
                  ", ".join(stale), file=sys.stderr)
            return 1
        return 0
    os.makedirs(args.out, exist_ok=True)
    for name, text in texts.items():
        with open(os.path.join(args.out, name + ".xml"), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    print(f"11 tables, {len(tables['map']) // (SIZE * SIZE)} floors in {rel(args.out)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
