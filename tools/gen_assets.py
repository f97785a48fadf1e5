#!/usr/bin/env python3
"""Regenerates every picture under res/Img and every sound under res/Sound.

The pictures come from the ASCII designs in assets_sprites.py and from the
procedural drawings in assets_ui.py; the sounds are synthesized by
assets_sound.py. Everything is deterministic (fixed seeds), so running the
script twice gives the same files. The outputs are committed: the game never
needs this script at run time.

    python3 tools/gen_assets.py                  # pictures and sounds
    python3 tools/gen_assets.py --only img       # pictures only
    python3 tools/gen_assets.py --sheet /tmp/s.png   # also a contact sheet
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from assets_png import Canvas, save_png  # noqa: E402
import assets_sprites as sprites  # noqa: E402
import assets_tower  # noqa: E402
from assets_sprites import DesignError, paint_design  # noqa: E402

RES = os.path.normpath(os.path.join(HERE, "..", "res"))
MAPOBJ_DIR = os.path.join(RES, "Img", "MapObj")
UI_DIR = os.path.join(RES, "Img", "UI")
SOUND_DIR = os.path.join(RES, "Sound")

CELL = sprites.CELL
SCALE = 7    # screen pixels per design pixel: 98 per cell


def enlarge(design, shadow=False):
    """The design at 98 pixels per cell, over a soft ground shadow if asked."""
    big = design.scaled(SCALE)
    if not shadow:
        return big
    out = Canvas(big.w, big.h)
    out.ellipse(big.w / 2, big.h - 9, big.w * 0.34, 7, (20, 10, 10), a=0.30)
    out.paste(big, 0, 0)
    return out


def map_pictures():
    """name -> 98-per-cell Canvas for every map picture."""
    out = {}
    for name, (text, opts) in {**sprites.DESIGNS, **assets_tower.DESIGNS}.items():
        out[name] = enlarge(paint_design(name, text, opts), opts.get("shadow", False))
    for prefix, (front, back, left) in sprites.HEROES.items():
        views = [paint_design(prefix + str(i + 1), t, {}) for i, t in enumerate((front, back, left))]
        views.append(views[2].flipped())
        for i, v in enumerate(views):
            out[f"{prefix}{i + 1}"] = enlarge(v, shadow=True)
    out["dian1"] = path_marker()
    return out


def path_marker():
    c = Canvas(CELL * SCALE, CELL * SCALE)
    m = c.w / 2
    c.glow(m, m, 30, (255, 220, 120), 0.9)
    c.circle(m, m, 11, (255, 196, 64))
    c.circle(m - 2, m - 2, 5.5, (255, 250, 220))
    return c


def contact_sheet(pictures, path, columns=10):
    names = sorted(pictures)
    cell = 110
    rows = (len(names) + columns - 1) // columns
    sheet = Canvas(columns * cell * 2, rows * cell, (60, 60, 70))
    floor = pictures.get("land01")
    for i, n in enumerate(names):
        p = pictures[n]
        x = (i % columns) * cell * 2 + 6
        y = (i // columns) * cell + 6
        if floor is not None and p.w <= 98 * 2:
            for fx in range(0, p.w, 98):
                sheet.paste(floor, x + fx, y)
        if p.w > cell * 2 or p.h > cell:
            continue
        sheet.paste(p, x, y)
    save_png(sheet, path)
    print("contact sheet:", path)


def remove_stale(directory, ext, keep):
    """Files of a design that was renamed or dropped would linger and still be
    loadable by their old name; the generated folders hold only what is made."""
    for f in sorted(os.listdir(directory)):
        if f.endswith(ext) and f[:-len(ext)] not in keep:
            os.remove(os.path.join(directory, f))
            print("removed stale", os.path.join(directory, f))


def write_pictures(sheet=None):
    import assets_ui as ui
    os.makedirs(MAPOBJ_DIR, exist_ok=True)
    os.makedirs(UI_DIR, exist_ok=True)
    maps = map_pictures()
    for name, pic in maps.items():
        save_png(pic, os.path.join(MAPOBJ_DIR, name + ".png"))
    remove_stale(MAPOBJ_DIR, ".png", maps)
    print(f"{len(maps)} map pictures in {MAPOBJ_DIR}")
    uis = ui.ui_pictures()
    for name, pic in uis.items():
        save_png(pic, os.path.join(UI_DIR, name + ".png"))
    remove_stale(UI_DIR, ".png", uis)
    print(f"{len(uis)} UI pictures in {UI_DIR}")
    if sheet:
        contact_sheet(maps, sheet)


def write_sounds():
    import assets_sound as snd
    os.makedirs(SOUND_DIR, exist_ok=True)
    snd.write_all(SOUND_DIR)
    remove_stale(SOUND_DIR, ".wav", snd.SOUNDS)
    print(f"{len(snd.SOUNDS)} sounds in {SOUND_DIR}")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--only", choices=["img", "sound"], help="generate only pictures or only sounds")
    ap.add_argument("--sheet", help="also write a contact sheet of the map pictures to this file")
    args = ap.parse_args()
    try:
        if args.only in (None, "img"):
            write_pictures(args.sheet)
        if args.only in (None, "sound"):
            write_sounds()
    except DesignError as e:
        print("gen_assets: bad design:", e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
