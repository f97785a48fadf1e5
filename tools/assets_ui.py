"""Interface pictures under Img/UI: framed panels and buttons, icons,
leader portraits and the full-screen scenes (lobby, opening, endings).

Panels and buttons are stretched to their rectangles with smooth filtering,
so they are soft gradients inside a rim of a few pixels, with no fine detail
that would smear. The scenes are painted at 640 x 360 in the same chunky
pixel style as the map and enlarged x3 to 1920 x 1080.
"""

import math
import random

import assets_sprites as sprites
from assets_png import Canvas, gradient_at, mix, rounded_rect_distance, smoothstep

SCENE_W, SCENE_H, SCENE_SCALE = 640, 360, 3


# --- helpers ------------------------------------------------------------

def value_noise(seed, cell):
    """Smooth noise in [-1, 1] with features about `cell` pixels wide."""
    rng = random.Random(seed)
    table = {}

    def lattice(i, j):
        if (i, j) not in table:
            table[(i, j)] = rng.uniform(-1, 1)
        return table[(i, j)]

    def f(x, y):
        gx, gy = x / cell, y / cell
        i, j = math.floor(gx), math.floor(gy)
        tx, ty = smoothstep(0, 1, gx - i), smoothstep(0, 1, gy - j)
        a = lattice(i, j) + (lattice(i + 1, j) - lattice(i, j)) * tx
        b = lattice(i, j + 1) + (lattice(i + 1, j + 1) - lattice(i, j + 1)) * tx
        return a + (b - a) * ty

    return f


def framed(w, h, radius, rims, interior):
    """A rounded rectangle: `rims` are (width, colour) bands from the edge
    inwards, `interior(x, y, depth)` colours the rest (depth = distance from
    the edge in pixels)."""
    c = Canvas(w, h)
    rim_total = sum(wd for wd, _ in rims)
    for y in range(h):
        for x in range(w):
            d = rounded_rect_distance(x + 0.5, y + 0.5, 0, 0, w, h, radius)
            cov = min(1.0, max(0.0, 0.5 - d))
            if cov <= 0:
                continue
            depth = -d
            colour = None
            acc = 0
            for wd, col in rims:
                acc += wd
                if depth < acc:
                    colour = col
                    break
            if colour is None:
                colour = interior(x, y, depth - rim_total)
            c.blend(x, y, colour, cov)
    return c


def design_canvas(text, recolour=None, scale=6, pad=6):
    """A pixel design with its outline, enlarged and centred with padding."""
    d = sprites.paint_design("icon", text, {"recolour": recolour or {}})
    big = d.scaled(scale)
    out = Canvas(big.w + 2 * pad, big.h + 2 * pad)
    out.paste(big, pad, pad)
    return out


def greyed(c, dim=0.6):
    def f(r, g, b, a):
        lum = 0.3 * r + 0.59 * g + 0.11 * b
        v = lum * dim + 36
        return (v, v, v * 1.04, a)
    return c.map_pixels(f)


# --- panels and buttons -------------------------------------------------

def parchment_panel():
    noise = value_noise(11, 90)
    top, bottom = (248, 236, 206), (232, 212, 170)
    edge = (206, 176, 124)

    def inside(x, y, depth):
        base = mix(top, bottom, y / 260)
        base = mix(edge, base, smoothstep(0, 34, depth))
        n = noise(x, y) * 7
        return tuple(max(0, min(255, int(v + n))) for v in base)

    return framed(500, 260, 20, [(3, (70, 34, 22)), (3, (222, 178, 88)), (2, (120, 70, 40))], inside)


def lacquer_panel(w=600, h=200, alpha=238):
    top, bottom = (84, 34, 30), (42, 16, 18)

    def inside(x, y, depth):
        base = mix(top, bottom, y / h)
        base = mix((26, 10, 12), base, smoothstep(0, 26, depth))
        return base + (alpha,)

    return framed(w, h, 18, [(2, (22, 10, 10)), (3, (212, 166, 76)), (2, (92, 40, 30))], inside)


def hud_panel():
    noise = value_noise(5, 120)

    def inside(x, y, depth):
        base = mix((64, 40, 36), (36, 24, 28), y / 540)
        base = mix((22, 14, 16), base, smoothstep(0, 30, depth))
        n = noise(x, y) * 5
        return tuple(int(v + n) for v in base) + (244,)

    return framed(160, 540, 12, [(2, (20, 12, 12)), (3, (200, 154, 72)), (2, (70, 40, 30))], inside)


def button(look="normal"):
    """The button in one of its looks: normal, pressed, hover or disabled."""
    w, h = 300, 100
    pressed = look == "pressed"
    if pressed:
        stops = [(0, (214, 156, 70)), (1, (238, 190, 100))]
    elif look == "hover":
        # brighter and warmer than the normal face, so a mouse over it shows
        stops = [(0, (255, 250, 222)), (0.55, (255, 222, 140)), (1, (236, 176, 86))]
    elif look == "disabled":
        # flat and grey: nothing to press
        stops = [(0, (196, 190, 180)), (1, (150, 144, 136))]
    else:
        stops = [(0, (255, 242, 196)), (0.55, (244, 204, 116)), (1, (218, 156, 70))]

    def inside(x, y, depth):
        base = gradient_at(stops, y / h)
        if pressed:
            # inner shadow along the top edge: the face is pushed in
            base = mix((150, 96, 40), base, smoothstep(0, 14, depth))
        elif look == "disabled":
            base = mix((128, 122, 116), base, smoothstep(0, 10, depth))
        else:
            edge = (226, 170, 84) if look == "normal" else (255, 214, 120)
            base = mix(edge, base, smoothstep(0, 10, depth))
            if y < h * 0.42:
                base = mix(base, (255, 255, 240), 0.28 * (1 - y / (h * 0.42)))
        return base

    rims = {
        "normal": [(4, (100, 20, 22)), (3, (246, 206, 112))],
        "pressed": [(4, (80, 16, 18)), (3, (246, 206, 112))],
        "hover": [(4, (120, 28, 24)), (3, (255, 236, 160))],
        "disabled": [(4, (84, 78, 74)), (3, (170, 164, 156))],
    }
    return framed(w, h, 28, rims[look], inside)


def item_frame():
    def inside(x, y, depth):
        return mix((10, 6, 8), (40, 26, 24), smoothstep(0, 18, depth)) + (120,)

    return framed(96, 96, 16, [(2, (30, 16, 14)), (3, (228, 186, 96)), (1, (96, 52, 30))], inside)


def title_plate():
    w, h = 1000, 220
    c = Canvas(w, h)
    # cloud scrolls at both ends, behind the plate
    for side in (1, -1):
        cx = w / 2 + side * 428
        for dx, dy, r in ((0, 0, 54), (side * 26, -42, 30), (side * 26, 44, 30)):
            c.circle(cx + dx, h / 2 + dy, r + 5, (70, 20, 18))
            c.circle(cx + dx, h / 2 + dy, r, (232, 186, 88))
            c.circle(cx + dx, h / 2 + dy, r * 0.62, (196, 138, 54))
            c.circle(cx + dx - side * r * 0.18, h / 2 + dy, r * 0.32, (250, 220, 140))
    noise = value_noise(3, 160)

    def inside(x, y, depth):
        base = mix((188, 42, 38), (118, 20, 26), y / 180)
        base = mix((80, 12, 16), base, smoothstep(0, 40, depth))
        if 14 <= depth < 17:  # thin inner gold line
            return (214, 164, 74)
        n = noise(x, y) * 5
        return tuple(int(v + n) for v in base)

    plate = framed(860, 180, 26, [(4, (60, 14, 16)), (5, (238, 194, 96)), (3, (126, 30, 30))], inside)
    c.paste(plate, 70, 20)
    return c


def white():
    return Canvas(8, 8, (255, 255, 255, 255))


# --- icons and portraits ------------------------------------------------

def plain_icon(text, recolour):
    return design_canvas(text, recolour, scale=6, pad=6)


def badge_icon(text, recolour):
    c = Canvas(96, 96)
    c.circle(48, 48, 46, (40, 16, 14))
    c.circle(48, 48, 43, (224, 180, 88))
    for r in range(40, 0, -1):
        c.circle(48, 48, r, mix((40, 18, 20), (96, 40, 34), 1 - r / 40), soft=1.2)
    icon = design_canvas(text, recolour, scale=5, pad=0)
    c.paste(icon, (96 - icon.w) // 2, (96 - icon.h) // 2)
    return c


LEADER_PORTRAITS = {
    # picture: (hero picture design, inner colour, outer colour)
    "jue_tang": (sprites.TANG_01, (255, 200, 140), (170, 60, 40)),
    "jue_bai": (sprites.BAILONG_01, (200, 230, 255), (60, 100, 170)),
    "jue_wu": (sprites.WUKONG_01, (255, 220, 120), (190, 100, 30)),
    "jue_zhu": (sprites.BAJIE_01, (250, 200, 220), (120, 60, 130)),
    "jue_sha": (sprites.SHASENG_01, (170, 230, 220), (40, 110, 110)),
}


def portrait(design, inner, outer):
    c = Canvas(128, 128)
    c.circle(64, 64, 62, (40, 16, 14))
    c.circle(64, 64, 59, (236, 192, 96))
    c.circle(64, 64, 54, (120, 70, 30))
    for r in range(53, 0, -1):
        c.circle(64, 64, r, mix(outer, inner, 1 - r / 53), soft=1.2)
    hero = design_canvas(design, {}, scale=6, pad=0)
    c.paste(hero, (128 - hero.w) // 2, 128 - hero.h - 14)
    # keep the figure inside the medallion
    mask = Canvas(128, 128)
    mask.circle(64, 64, 62, (255, 255, 255))
    for i in range(3, len(c.px), 4):
        c.px[i] = min(c.px[i], mask.px[i])
    return c


# --- scenes -------------------------------------------------------------

def stars(c, rng, n, ymax):
    for _ in range(n):
        x, y = rng.randrange(c.w), rng.randrange(int(ymax))
        b = rng.uniform(0.35, 1.0)
        c.blend(x, y, (255, 250, 230), b)
        if b > 0.9:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                c.blend(x + dx, y + dy, (220, 230, 255), 0.45)


def mountains(c, seed, base, amp, colour, top_light=None, rough=1.0):
    """A mountain range: ridged waves give peaks, gentle ones the swell."""
    rng = random.Random(seed)
    ridges = [(rng.uniform(0.012, 0.026) * rough, rng.uniform(0, 6.28), rng.uniform(0.6, 1.0)) for _ in range(2)]
    swell = [(rng.uniform(0.003, 0.008), rng.uniform(0, 6.28), rng.uniform(0.3, 0.6))]
    detail = [(rng.uniform(0.05, 0.09) * rough, rng.uniform(0, 6.28), 0.06)]
    total = sum(w[2] for w in ridges + swell + detail)
    for x in range(c.w):
        hgt = sum(a * (1 - abs(math.sin(f * x + p))) for f, p, a in ridges)
        hgt += sum(a * (0.5 + 0.5 * math.sin(f * x + p)) for f, p, a in swell + detail)
        top = int(base - amp * hgt / total)
        for y in range(max(0, top), c.h):
            c.set(x, y, colour)
        if top_light and 0 <= top < c.h:
            c.set(x, top, top_light)


def mist(c, y0, y1, colour, strength):
    for y in range(max(0, int(y0)), min(c.h, int(y1))):
        t = 1 - abs((y - y0) / max(1, y1 - y0) * 2 - 1)
        for x in range(c.w):
            c.blend(x, y, colour, strength * t)


def cloud(c, x, y, size, fill, edge, light=None):
    """An auspicious cloud: a row of puffs with a flat base and one curl."""
    puffs = [(-1.4, 0.15, 0.55), (-0.7, -0.25, 0.75), (0.1, -0.45, 0.9), (0.9, -0.2, 0.7), (1.5, 0.15, 0.5)]
    for px, py, r in puffs:
        c.circle(x + px * size, y + py * size, r * size + 1.5, edge)
    c.fill_rect(x - 1.9 * size, y + 0.1 * size, x + 2.0 * size, y + 0.55 * size + 1.5, edge)
    for px, py, r in puffs:
        c.circle(x + px * size, y + py * size, r * size, fill)
    c.fill_rect(x - 1.85 * size, y + 0.1 * size, x + 1.95 * size, y + 0.55 * size, fill)
    # the spiral curl inside the biggest puff
    cx, cy = x + 0.1 * size, y - 0.4 * size
    prev = None
    for k in range(25):
        ang = math.pi * 0.9 + k / 24 * math.pi * 1.6
        r = size * (0.5 - 0.3 * k / 24)
        pt = (cx + r * math.cos(ang), cy + r * math.sin(ang))
        if prev:
            c.line(prev[0], prev[1], pt[0], pt[1], edge, width=max(1.2, size * 0.12))
        prev = pt
    if light:
        c.circle(x - 0.1 * size, y - 0.75 * size, 0.25 * size, light, a=0.7)


def roof(c, cx, y, half, height, colour, rim, tip=4):
    """A temple roof: concave slopes down to eaves with upturned corners."""
    right = [(cx + half * (0.45 + 0.55 * k / 10), y - height * (1 - k / 10) ** 2) for k in range(11)]
    left = [(2 * cx - px, py) for px, py in reversed(right)]
    pts = right + [(cx + half + tip, y - tip), (cx + half + tip * 0.5, y + 2),
                   (cx - half - tip * 0.5, y + 2), (cx - half - tip, y - tip)] + left
    c.polygon(pts, colour)
    c.fill_rect(cx - half, y, cx + half + 1, y + 2, rim)


def pine(c, x, base, h, dark=(40, 80, 56), light=(70, 116, 74)):
    c.fill_rect(x - 1.5, base - h * 0.35, x + 1.5, base, (90, 60, 40))
    for k in range(3):
        ty = base - h * (0.25 + 0.25 * k)
        half = h * (0.32 - 0.08 * k)
        c.polygon([(x - half, ty), (x + half, ty), (x, ty - h * 0.38)], dark)
        c.polygon([(x - half * 0.8, ty - 1), (x, ty - h * 0.36), (x - half * 0.1, ty - 1)], light)


def grass(c, rng, y0, y1, n, colours):
    for _ in range(n):
        x, y = rng.randrange(c.w), rng.uniform(y0, y1)
        col = rng.choice(colours)
        for k in range(rng.randint(2, 4)):
            c.set(x + k - 1, int(y) - (k % 2), col)
            c.set(x + k - 1, int(y) - 1 - (k % 2), col)


def pagoda(c, cx, base, tiers=7, unit=1.0, lit=True):
    c.fill_rect(cx - 46 * unit, base - 6 * unit, cx + 46 * unit, base, (70, 66, 84))
    c.fill_rect(cx - 40 * unit, base - 10 * unit, cx + 40 * unit, base - 6 * unit, (92, 88, 108))
    y = base - 10 * unit
    for i in range(tiers):
        bw = (34 - i * 3.4) * unit
        bh = (20 - i * 1.2) * unit
        c.fill_rect(cx - bw, y - bh, cx + bw, y, (120, 30, 36))
        c.fill_rect(cx - bw, y - bh, cx - bw + 2 * unit, y, (80, 18, 24))
        c.fill_rect(cx + bw - 2 * unit, y - bh, cx + bw, y, (80, 18, 24))
        windows = 3 if i < 4 else 2
        for k in range(windows):
            wx = cx + (k - (windows - 1) / 2) * bw * 0.6
            col = (255, 214, 120) if lit else (60, 30, 30)
            if lit:
                c.glow(wx, y - bh * 0.5, 14 * unit, (255, 190, 90), 0.55)
            c.fill_rect(wx - 2.5 * unit, y - bh * 0.75, wx + 2.5 * unit, y - bh * 0.25, col)
        y -= bh
        roof(c, cx, y, bw + 12 * unit, 10 * unit, (34, 46, 66), (222, 172, 72), tip=7 * unit)
        y -= 9 * unit
    c.fill_rect(cx - 1.5 * unit, y - 26 * unit, cx + 1.5 * unit, y, (226, 178, 72))
    for k in range(4):
        ry = y - 6 * unit - k * 5 * unit
        c.fill_rect(cx - (5 - k) * unit, ry - 1.5 * unit, cx + (5 - k) * unit, ry, (246, 204, 96))
    c.glow(cx, y - 30 * unit, 14 * unit, (255, 230, 150), 0.6)
    c.circle(cx, y - 30 * unit, 3 * unit, (255, 244, 200))


def temple_hall(c, cx, base, half, gold_roof=True):
    c.fill_rect(cx - half - 14, base - 8, cx + half + 14, base, (170, 160, 150))
    c.fill_rect(cx - half - 8, base - 14, cx + half + 8, base - 8, (200, 190, 176))
    top = base - 14 - 52
    c.fill_rect(cx - half, top, cx + half, base - 14, (150, 34, 34))
    n = 6
    for k in range(n + 1):
        px = cx - half + k * (2 * half) / n
        c.fill_rect(px - 3, top, px + 3, base - 14, (110, 20, 26))
    for k in range(n):
        px = cx - half + (k + 0.5) * (2 * half) / n
        c.fill_rect(px - 8, top + 14, px + 8, base - 14, (255, 214, 130) if k in (2, 3) else (200, 120, 60))
    roofc = (226, 170, 60) if gold_roof else (40, 52, 70)
    roof(c, cx, top, half + 30, 26, roofc, (120, 60, 20), tip=10)
    roof(c, cx, top - 34, half * 0.7, 16, roofc, (120, 60, 20), tip=8)
    c.fill_rect(cx - half * 0.5, top - 34, cx + half * 0.5, top - 26, (150, 34, 34))


def rays(c, x, y, n, colour, strength, length, spread=math.pi, start=math.pi):
    for yy in range(c.h):
        for xx in range(c.w):
            dx, dy = xx + 0.5 - x, yy + 0.5 - y
            d = math.hypot(dx, dy)
            if d < 1 or d > length:
                continue
            ang = math.atan2(dy, dx)
            rel = (ang - start) % (2 * math.pi)
            if rel > spread:
                continue
            s = 0.5 + 0.5 * math.cos(rel / spread * n * 2 * math.pi)
            if s > 0.6:
                c.blend(xx, yy, colour, strength * (s - 0.6) / 0.4 * (1 - d / length))


def hero_sprite(design, scale, flip=False):
    d = sprites.paint_design("hero", design, {})
    if flip:
        d = d.flipped()
    return d.scaled(scale)


def finish(c):
    return c.scaled(SCENE_SCALE)


# Where each lobby picture stands its pagoda: the centre, the foot and the
# size. gen_assets.py writes the foot's box beside the pictures, so the
# window test can hold the lobby's buttons clear of it.
LOBBY_PAGODA = {"bg_lobby": (520, 330, 1.05), "bg_lobby_tall": (180, 392, 0.95)}
PAGODA_TIERS = 8


def pagoda_foot(name):
    """The plinth and the lowest tier of a lobby picture's pagoda, as
    fractions of the picture: (left, top, right, bottom)."""
    cx, base, unit = LOBBY_PAGODA[name]
    w, h = (TALL_W, TALL_H) if name.endswith("_tall") else (SCENE_W, SCENE_H)
    half = 46 * unit
    top = base - 10 * unit - 20 * unit
    return [round((cx - half) / w, 4), round(top / h, 4), round((cx + half) / w, 4), round(base / h, 4)]


def lobby_background():
    c = Canvas(SCENE_W, SCENE_H)
    c.vgradient([(0, (10, 12, 36)), (0.55, (40, 30, 84)), (0.78, (104, 56, 98)), (1, (60, 30, 60))])
    rng = random.Random(7)
    stars(c, rng, 260, 230)
    c.glow(112, 74, 90, (190, 180, 255), 0.35)
    c.circle(112, 74, 27, (252, 244, 210))
    c.circle(104, 68, 5, (236, 226, 190))
    c.circle(121, 84, 4, (236, 226, 190))
    mountains(c, 1, 270, 90, (50, 40, 92), (80, 70, 130))
    mist(c, 230, 280, (150, 110, 170), 0.25)
    mountains(c, 2, 300, 70, (34, 26, 66), (60, 50, 104))
    for x, y, s in ((70, 250, 14), (250, 222, 10), (380, 268, 12), (600, 236, 9)):
        cloud(c, x, y, s, (128, 110, 176), (70, 56, 120), (170, 156, 210))
    c.glow(520, 220, 150, (255, 180, 110), 0.18)
    cx, base, unit = LOBBY_PAGODA["bg_lobby"]
    pagoda(c, cx, base, tiers=PAGODA_TIERS, unit=unit)
    mountains(c, 3, 352, 30, (20, 14, 36), None, rough=1.4)
    for x, y, s in ((470, 320, 13), (585, 326, 11)):
        cloud(c, x, y, s, (150, 130, 200), (80, 62, 130), (196, 180, 236))
    return finish(c)


def lobby_background_tall():
    """The lobby for a screen held upright: the same night, drawn narrow and
    tall, the pagoda standing on the hills above the middle so that the
    buttons at the foot of the screen lie on the dark slopes below it."""
    c = Canvas(TALL_W, TALL_H)
    c.vgradient([(0, (10, 12, 36)), (0.45, (40, 30, 84)), (0.62, (104, 56, 98)), (1, (30, 18, 40))])
    rng = random.Random(7)
    stars(c, rng, 200, 330)
    # the moon below the title plate, which covers the picture's top
    c.glow(64, 164, 80, (190, 180, 255), 0.35)
    c.circle(64, 164, 22, (252, 244, 210))
    c.circle(57, 158, 4, (236, 226, 190))
    c.circle(72, 172, 4, (236, 226, 190))
    mountains(c, 1, 350, 80, (50, 40, 92), (80, 70, 130))
    mist(c, 310, 360, (150, 110, 170), 0.25)
    mountains(c, 2, 372, 60, (34, 26, 66), (60, 50, 104))
    for x, y, s in ((40, 300, 12), (300, 268, 10), (250, 330, 9)):
        cloud(c, x, y, s, (128, 110, 176), (70, 56, 120), (170, 156, 210))
    cx, base, unit = LOBBY_PAGODA["bg_lobby_tall"]
    c.glow(cx, base - 110, 140, (255, 180, 110), 0.18)
    pagoda(c, cx, base, tiers=PAGODA_TIERS, unit=unit)
    mountains(c, 3, 420, 30, (20, 14, 36), None, rough=1.4)
    c.fill_rect(0, 420, TALL_W, TALL_H, (20, 14, 36))
    mountains(c, 4, 470, 20, (14, 10, 26), None, rough=1.2)
    c.fill_rect(0, 470, TALL_W, TALL_H, (14, 10, 26))
    for x, y, s in ((120, 404, 12), (250, 410, 11), (40, 560, 10), (330, 620, 9)):
        cloud(c, x, y, s, (150, 130, 200), (80, 62, 130), (196, 180, 236))
    return finish(c)


def opening_scene():
    c = Canvas(SCENE_W, SCENE_H)
    c.vgradient([(0, (96, 136, 206)), (0.35, (226, 170, 170)), (0.52, (252, 200, 140)), (1, (252, 220, 160))])
    rays(c, 470, 150, 10, (255, 246, 210), 0.25, 300)
    c.glow(470, 150, 110, (255, 236, 170), 0.7)
    c.circle(470, 150, 24, (255, 246, 200))
    mountains(c, 11, 186, 70, (150, 120, 170), (180, 150, 190))
    pagoda(c, 566, 196, tiers=6, unit=0.32, lit=False)
    mist(c, 150, 200, (255, 220, 190), 0.45)
    mountains(c, 12, 206, 44, (110, 90, 140), (140, 120, 160))
    c.fill_rect(0, 200, SCENE_W, SCENE_H, (104, 132, 80))
    mountains(c, 13, 216, 14, (116, 146, 88), (146, 172, 104), rough=1.5)
    c.fill_rect(0, 216, SCENE_W, SCENE_H, (104, 132, 80))
    road = [(0, 240), (200, 226), (400, 210), (470, 196), (478, 196), (430, 212), (260, 240), (90, 266), (0, 276)]
    c.polygon(road, (214, 188, 140))
    c.polygon([(0, 250), (200, 232), (90, 262), (0, 270)], (226, 202, 156))
    rng = random.Random(17)
    grass(c, rng, 220, 360, 500, [(84, 112, 66), (126, 156, 92), (92, 124, 70)])
    for x, base, h in ((40, 236, 46), (70, 232, 34), (560, 240, 52), (600, 246, 40), (520, 226, 28)):
        pine(c, x, base, h)
    for x, y, s in ((120, 60, 12), (300, 90, 9), (600, 56, 11)):
        cloud(c, x, y, s, (255, 246, 236), (230, 170, 160), (255, 255, 255))
    # the pilgrims walk towards the sunrise, the monkey in front
    party = [(sprites.SHASENG_03, 118), (sprites.BAJIE_03, 170), (sprites.BAILONG_03, 224), (sprites.WUKONG_03, 280)]
    for design, x in party:
        s = hero_sprite(design, 3, flip=True)
        feet = 240 - (x - 100) * 0.07
        c.ellipse(x + 21, feet - 1, 17, 3, (60, 50, 30), a=0.35)
        c.paste(s, int(x), int(feet - s.h))
    return finish(c)



TALL_W, TALL_H = 360, 640


def opening_scene_tall():
    """The opening picture for a screen held upright: the same sunrise road,
    drawn narrow and tall, the four pilgrims close together in the middle so
    that a tall phone's crop of the sides keeps every one of them."""
    c = Canvas(TALL_W, TALL_H)
    c.vgradient([(0, (96, 136, 206)), (0.42, (226, 170, 170)), (0.6, (252, 200, 140)), (1, (252, 220, 160))])
    rays(c, 250, 300, 10, (255, 246, 210), 0.25, 320)
    c.glow(250, 300, 110, (255, 236, 170), 0.7)
    c.circle(250, 300, 24, (255, 246, 200))
    mountains(c, 11, 346, 80, (150, 120, 170), (180, 150, 190))
    pagoda(c, 300, 362, tiers=6, unit=0.32, lit=False)
    mist(c, 300, 366, (255, 220, 190), 0.45)
    mountains(c, 12, 372, 48, (110, 90, 140), (140, 120, 160))
    c.fill_rect(0, 366, TALL_W, TALL_H, (104, 132, 80))
    mountains(c, 13, 382, 14, (116, 146, 88), (146, 172, 104), rough=1.5)
    c.fill_rect(0, 382, TALL_W, TALL_H, (104, 132, 80))
    rng = random.Random(17)
    grass(c, rng, 386, TALL_H, 900, [(84, 112, 66), (126, 156, 92), (92, 124, 70)])
    # the road comes up from the foot of the picture and narrows to the pagoda
    road = [(0, TALL_H), (0, 540), (80, 478), (200, 420), (262, 392), (270, 390), (300, 430), (330, 480),
            (360, 520), (360, TALL_H)]
    c.polygon(road, (214, 188, 140))
    c.polygon([(0, 600), (80, 520), (200, 440), (120, 540), (40, TALL_H), (0, TALL_H)], (226, 202, 156))
    for x, base, h in ((24, 404, 46), (52, 398, 32), (330, 410, 50), (306, 396, 30)):
        pine(c, x, base, h)
    for x, y, s in ((70, 90, 12), (270, 150, 10), (120, 220, 8)):
        cloud(c, x, y, s, (255, 246, 236), (230, 170, 160), (255, 255, 255))
    # the pilgrims walk up the road towards the sunrise, the monkey in front
    party = [(sprites.SHASENG_03, 96), (sprites.BAJIE_03, 148), (sprites.BAILONG_03, 200), (sprites.WUKONG_03, 252)]
    for design, x in party:
        s = hero_sprite(design, 3, flip=True)
        feet = 478 - (x - 96) * 0.1
        c.ellipse(x + 21, feet - 1, 17, 3, (60, 50, 30), a=0.35)
        c.paste(s, int(x), int(feet - s.h))
    return finish(c)

def ending_sunrise():
    c = Canvas(SCENE_W, SCENE_H)
    c.vgradient([(0, (30, 50, 120)), (0.35, (170, 90, 140)), (0.6, (250, 150, 90)), (1, (255, 210, 130))])
    rays(c, 320, 220, 12, (255, 240, 200), 0.35, 330)
    c.glow(320, 220, 120, (255, 230, 160), 0.8)
    c.circle(320, 220, 40, (255, 244, 196))
    mountains(c, 21, 240, 110, (120, 60, 110), (160, 90, 130))
    mist(c, 200, 250, (255, 190, 150), 0.4)
    mountains(c, 22, 290, 80, (80, 40, 86), (110, 60, 110))
    mist(c, 260, 300, (240, 160, 150), 0.3)
    mountains(c, 23, 340, 50, (46, 24, 56), (70, 40, 80))
    for x, y, s in ((100, 110, 12), (520, 90, 14), (430, 150, 9)):
        cloud(c, x, y, s, (255, 210, 170), (200, 110, 110), (255, 236, 210))
    return finish(c)


def ending_temple():
    c = Canvas(SCENE_W, SCENE_H)
    c.vgradient([(0, (250, 210, 140)), (0.6, (255, 236, 190)), (1, (240, 200, 130))])
    rays(c, 320, 150, 16, (255, 255, 230), 0.45, 360, spread=2 * math.pi, start=0)
    c.glow(320, 150, 170, (255, 250, 220), 0.6)
    for x, y, s in ((60, 250, 20), (200, 270, 16), (450, 268, 18), (590, 246, 20)):
        cloud(c, x, y, s, (255, 250, 240), (230, 190, 140), (255, 255, 255))
    temple_hall(c, 320, 250, 120)
    c.fill_rect(0, 250, SCENE_W, SCENE_H, (214, 176, 120))
    c.fill_rect(0, 250, SCENE_W, 254, (236, 204, 150))
    # the scriptures on their table
    c.fill_rect(200, 300, 440, 312, (120, 50, 30))
    c.fill_rect(212, 312, 222, 340, (96, 40, 24))
    c.fill_rect(418, 312, 428, 340, (96, 40, 24))
    c.glow(320, 286, 80, (255, 240, 180), 0.7)
    colours = [(226, 60, 50), (70, 110, 200), (60, 160, 110), (230, 180, 60)]
    for row in range(3):
        for k in range(6 - row):
            x = 236 + row * 14 + k * 28
            y = 290 - row * 12
            col = colours[(k + row) % 4]
            c.fill_rect(x, y, x + 26, y + 10, (250, 236, 200))
            c.fill_rect(x + 2, y + 1, x + 24, y + 9, col)
            c.fill_rect(x + 11, y, x + 15, y + 10, (250, 210, 90))
    return finish(c)


def ending_gate():
    c = Canvas(SCENE_W, SCENE_H)
    c.vgradient([(0, (70, 90, 170)), (0.5, (170, 170, 230)), (1, (240, 230, 250))])
    rays(c, 320, 170, 20, (255, 250, 220), 0.55, 380, spread=2 * math.pi, start=0)
    c.glow(320, 170, 200, (255, 250, 220), 0.75)
    # the gate: a three-bay archway, the side bays lower
    for px in (196, 428):
        c.fill_rect(px, 170, px + 12, 300, (190, 36, 38))
        c.fill_rect(px + 9, 170, px + 12, 300, (140, 22, 28))
        c.fill_rect(px - 5, 294, px + 17, 304, (220, 200, 170))
    for sx in (222, 418):
        c.fill_rect(sx - 30, 164, sx + 30, 172, (236, 190, 80))
        roof(c, sx, 164, 36, 10, (40, 60, 90), (236, 190, 80), tip=6)
    for px in (250, 374):
        c.fill_rect(px, 120, px + 16, 300, (200, 40, 40))
        c.fill_rect(px + 12, 120, px + 16, 300, (150, 24, 30))
        c.fill_rect(px - 6, 292, px + 22, 304, (220, 200, 170))
    c.fill_rect(232, 112, 408, 124, (236, 190, 80))
    roof(c, 320, 112, 100, 14, (40, 60, 90), (236, 190, 80), tip=8)
    c.fill_rect(240, 140, 400, 148, (200, 40, 40))
    for y in range(148, 300):
        for x in range(266, 374):
            d = abs(x - 320) / 54
            c.blend(x, y, (255, 255, 240), 0.9 - 0.4 * d)
    for x, y, s in ((70, 290, 26), (200, 318, 22), (440, 320, 24), (580, 292, 26), (320, 340, 28),
                    (120, 200, 14), (530, 190, 15)):
        cloud(c, x, y, s, (255, 255, 255), (180, 170, 220), None)
    return finish(c)


def map_backdrop():
    """Behind the floor: a dim temple hall, lattice windows and lanterns, dark
    enough that the floor and the panels stand out on any screen shape."""
    c = Canvas(SCENE_W, SCENE_H)
    c.vgradient([(0, (20, 14, 30)), (0.5, (30, 20, 40)), (1, (16, 11, 24))])
    lattice = (44, 30, 52)
    for x in range(0, SCENE_W, 40):
        for y in range(0, SCENE_H, 40):
            c.fill_rect(x + 4, y + 4, x + 36, y + 36, lattice, 0.55)
            c.fill_rect(x + 8, y + 8, x + 32, y + 32, (24, 16, 34), 0.9)
            c.line(x + 8, y + 20, x + 32, y + 20, lattice, 1.0, 0.8)
            c.line(x + 20, y + 8, x + 20, y + 32, lattice, 1.0, 0.8)
    for x in (60, 580):
        for y in (70, 290):
            c.glow(x, y, 46, (255, 150, 70), 0.22)
            c.ellipse(x, y, 7, 9, (200, 70, 40))
            c.fill_rect(x - 5, y - 11, x + 5, y - 9, (230, 190, 90))
            c.fill_rect(x - 5, y + 9, x + 5, y + 11, (230, 190, 90))
    return finish(c)


def dialog_panel():
    """The dialogue box: opaque dark lacquer with a gold double rim, so the
    text stays readable over any floor."""
    w, h = 1200, 240
    noise = value_noise(23, 160)

    def inside(x, y, depth):
        base = mix((70, 30, 28), (34, 14, 18), y / h)
        base = mix((20, 8, 10), base, smoothstep(0, 30, depth))
        # a thin inner gold line a little inside the rim
        if 13 <= depth < 15:
            base = mix(base, (196, 150, 70), 0.55)
        n = noise(x, y) * 4
        return tuple(max(0, min(255, int(v + n))) for v in base) + (250,)

    return framed(w, h, 22, [(3, (22, 10, 10)), (4, (222, 178, 88)), (2, (96, 44, 30))], inside)


def portrait_frame():
    """The speaker's frame: a warm light ground behind the map picture."""
    def inside(x, y, depth):
        base = mix((250, 238, 210), (226, 204, 160), y / 240)
        return mix((150, 108, 60), base, smoothstep(0, 18, depth)) + (255,)

    return framed(240, 240, 24, [(3, (60, 26, 18)), (5, (226, 182, 92)), (2, (110, 60, 34))], inside)


def ui_pictures():
    """name -> Canvas for every picture under Img/UI."""
    out = {
        "white": white(),
        "panel": parchment_panel(),
        "panel_dark": lacquer_panel(),
        "hud_side": hud_panel(),
        "btn": button("normal"),
        "btn_pressed": button("pressed"),
        "btn_hover": button("hover"),
        "btn_disabled": button("disabled"),
        "frame_item": item_frame(),
        "title": title_plate(),
        "dialog": dialog_panel(),
        "dialog_portrait": portrait_frame(),
    }
    for name, (text, recolour) in sprites.ICONS.items():
        out[name] = plain_icon(text, recolour)
    for name, (text, recolour) in sprites.SKILL_ICONS.items():
        out[name] = badge_icon(text, recolour)
    for name, (design, inner, outer) in LEADER_PORTRAITS.items():
        pic = portrait(design, inner, outer)
        out[name] = pic
        if name != "jue_bai":
            out[name + "_hui"] = greyed(pic)
    out["bg_lobby"] = lobby_background()
    out["bg_lobby_tall"] = lobby_background_tall()
    out["bg_map"] = map_backdrop()
    out["start"] = opening_scene()
    out["start_tall"] = opening_scene_tall()
    out["end_0"] = ending_sunrise()
    out["end_1"] = ending_temple()
    out["end_2"] = ending_gate()
    import assets_shop  # imported late: it borrows helpers from this module
    out.update(assets_shop.shop_pictures())
    return out
