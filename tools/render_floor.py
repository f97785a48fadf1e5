#!/usr/bin/env python3
"""Draws one floor of the tables as a picture, the way the map shows it,
to look over a floor plan without starting the game.

    python3 tools/render_floor.py 1 /tmp/floor1.png
    python3 tools/render_floor.py 2 /tmp/floor2.png --res res --scale 0.5
    python3 tools/render_floor.py 2 /tmp/starter2.png --cfg tests/fixtures/starter/ResCfgs

Objects whose picture is missing or unreadable are drawn as magenta boxes.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from assets_png import Canvas, read_png, save_png  # noqa: E402
import xml.etree.ElementTree as ET  # noqa: E402

DEFAULT_RES = os.path.normpath(os.path.join(HERE, "..", "res"))
GRID = 11
CELL = 98
INTS = ("type", "width", "height", "floor", "posX", "posY", "objId", "landId")


def load_table(cfg, name):
    """The rows of one table as id -> {field: value}; only drawing is done here,
    `build/pilgrim --check` is what checks a table."""
    rows = {}
    for row in ET.parse(os.path.join(cfg, name + ".xml")).getroot():
        if "id" not in row.attrib:
            continue
        values = {}
        for f in row:
            text = f.text or ""
            values[f.tag] = int(text) if f.tag in INTS else text
        for k in INTS:
            values.setdefault(k, 0)
        values.setdefault("prefab", "")
        rows[int(row.attrib["id"])] = values
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("floor", type=int)
    ap.add_argument("out")
    ap.add_argument("--res", default=DEFAULT_RES)
    ap.add_argument("--cfg", help="read the tables from this folder instead of RES/ResCfgs")
    ap.add_argument("--scale", type=float, default=1.0, help="shrink the picture (0.5 = half size)")
    args = ap.parse_args()
    cfg = args.cfg or os.path.join(args.res, "ResCfgs")
    objs = load_table(cfg, "mapObj")
    cells = [v for v in load_table(cfg, "map").values() if v["floor"] == args.floor]
    if not cells:
        print(f"render_floor: floor {args.floor} has no cells", file=sys.stderr)
        return 1
    cache = {}

    def picture(oid):
        if oid not in cache:
            o = objs.get(oid)
            pic = None
            if o:
                path = os.path.join(args.res, "Img", "MapObj", o["prefab"] + ".png")
                pic = read_png(path) if os.path.isfile(path) else None
            if pic is None:
                w, h = (o["width"], o["height"]) if o else (1, 1)
                pic = Canvas(CELL * w, CELL * h, (255, 0, 255, 160))
            cache[oid] = pic
        return cache[oid]

    c = Canvas(CELL * GRID, CELL * GRID, (0, 0, 0, 255))
    for layer in ("landId", "objId"):
        for v in cells:
            oid = v[layer]
            if not oid:
                continue
            pic = picture(oid)
            if layer == "landId":
                pic_h = CELL
            else:
                pic_h = pic.h
            # y grows upward in the game: row 0 is the bottom line
            c.paste(pic, v["posX"] * CELL, (GRID - v["posY"]) * CELL - pic_h)
    if args.scale != 1.0:
        step = max(1, round(1 / args.scale))
        small = Canvas(c.w // step, c.h // step)
        for y in range(small.h):
            for x in range(small.w):
                small.set(x, y, c.get(x * step, y * step))
        c = small
    save_png(c, args.out)
    print("wrote", args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
