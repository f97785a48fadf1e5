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
import json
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
    out["no_road"] = no_road_mark()
    out["cell_hover"] = cell_hover()
    for name, pic in attack_effects().items():
        out[name] = pic
    return out


def no_road_mark():
    """A small red cross: the tapped cell has no road."""
    c = Canvas(CELL * SCALE, CELL * SCALE)
    m = c.w / 2
    r = 17
    for (x0, y0, x1, y1) in ((m - r, m - r, m + r, m + r), (m - r, m + r, m + r, m - r)):
        c.line(x0, y0, x1, y1, (40, 10, 12), width=15)
    for (x0, y0, x1, y1) in ((m - r, m - r, m + r, m + r), (m - r, m + r, m + r, m - r)):
        c.line(x0, y0, x1, y1, (236, 64, 52), width=9)
    return c


def cell_hover():
    """A pale frame over the cell under the mouse (tinted faint by the game)."""
    c = Canvas(CELL * SCALE, CELL * SCALE)
    c.rounded_rect(3, 3, c.w - 3, c.h - 3, 12, lambda x, y: (255, 250, 225))
    inner = Canvas(c.w, c.h)
    inner.rounded_rect(9, 9, c.w - 9, c.h - 9, 8, lambda x, y: (255, 250, 225))
    # Hollow it to a rim with a faint fill inside.
    for y in range(c.h):
        for x in range(c.w):
            if inner.get(x, y)[3] > 0:
                r, g, b, a = c.get(x, y)
                c.set(x, y, (r, g, b, int(a * (1 - inner.get(x, y)[3] / 255 * 0.75))))
    return c


def rotated(pic, quarter_turns):
    """The picture turned clockwise by quarter turns (square pictures only)."""
    out = pic
    for _ in range(quarter_turns % 4):
        turned = Canvas(out.h, out.w)
        for y in range(out.h):
            for x in range(out.w):
                turned.set(out.h - 1 - y, x, out.get(x, y))
        out = turned
    return out


def attack_effects():
    """Flashes on a monster that hurts the hero from its cell, each pointing
    at the hero: a door guard's shock (three claw strokes) and a ranged
    attacker's fireball with its tail. Drawn pointing right, then turned."""
    n = CELL * SCALE
    guard = Canvas(n, n)
    guard.glow(n * 0.62, n / 2, 40, (255, 210, 120), 0.8)
    for dy in (-18, 0, 18):
        guard.line(n * 0.30, n / 2 + dy - 8, n * 0.86, n / 2 + dy * 0.5, (90, 30, 10), width=9)
        guard.line(n * 0.30, n / 2 + dy - 8, n * 0.86, n / 2 + dy * 0.5, (255, 236, 150), width=5)
    far = Canvas(n, n)
    for i in range(8):
        t = i / 7
        far.circle(n * (0.18 + 0.5 * t), n / 2, 4 + 9 * t, (255, 120 + int(70 * t), 40), a=0.25 + 0.5 * t)
    far.glow(n * 0.70, n / 2, 34, (255, 200, 90), 0.9)
    far.circle(n * 0.70, n / 2, 14, (255, 150, 50))
    far.circle(n * 0.72, n / 2 - 2, 7, (255, 246, 200))
    out = {}
    for name, turns in (("right", 0), ("down", 1), ("left", 2), ("up", 3)):
        out["fx_guard_" + name] = rotated(guard, turns)
        out["fx_far_" + name] = rotated(far, turns)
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
    # Where the lobby pictures stand their pagoda's foot, for the window test.
    feet = {name: ui.pagoda_foot(name) for name in sorted(ui.LOBBY_PAGODA)}
    with open(os.path.join(UI_DIR, "lobby_pagoda.json"), "w", encoding="utf-8") as f:
        json.dump(feet, f, indent=1)
        f.write("\n")
    if sheet:
        contact_sheet(maps, sheet)


def write_sounds():
    import assets_sound as snd
    os.makedirs(SOUND_DIR, exist_ok=True)
    snd.write_all(SOUND_DIR)
    remove_stale(SOUND_DIR, ".ogg", snd.SOUNDS)
    # The sounds were WAV files before they were Ogg Vorbis.
    remove_stale(SOUND_DIR, ".wav", ())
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
