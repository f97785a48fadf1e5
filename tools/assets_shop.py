"""Pictures of the stores, the flight window and the settings sliders:
the selection frame, the flight rows with their lock and seal, and the
slider's groove, fill and knob."""

import math

from assets_png import Canvas, mix, rounded_rect_distance, smoothstep
from assets_ui import framed


def select_frame():
    """A glowing gold outline laid over the selected good; empty inside."""
    w, h = 240, 240
    c = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            d = rounded_rect_distance(x + 0.5, y + 0.5, 6, 6, w - 6, h - 6, 26)
            # a crisp band on the edge with a soft glow on both sides
            band = max(0.0, 1 - abs(d + 5) / 5)
            glow = max(0.0, 1 - abs(d + 5) / 16) * 0.7
            a = max(band, glow)
            if a > 0:
                # red against the parchment, its core gold
                col = mix((200, 40, 28), (255, 214, 96), band * band)
                c.blend(x, y, col, a)
    return c


def fly_row(pressed=False):
    """The plate of one floor in the flight list; pressed, it sinks in."""
    top, bottom = ((30, 70, 66), (56, 104, 96)) if pressed else ((56, 104, 96), (26, 60, 58))

    def inside(x, y, depth):
        base = mix(top, bottom, y / 90)
        return mix((8, 24, 24) if pressed else (14, 34, 34), base, smoothstep(0, 20 if pressed else 14, depth))

    return framed(180, 90, 16, [(2, (18, 24, 22)), (3, (246, 206, 112) if pressed else (214, 176, 92)),
                                (1, (70, 60, 36))], inside)


def item_frame_pressed():
    """The pressed look of a good's frame: darker inside, a brighter rim."""
    def inside(x, y, depth):
        return mix((4, 2, 4), (26, 16, 14), smoothstep(0, 26, depth)) + (170,)

    return framed(96, 96, 16, [(2, (30, 16, 14)), (3, (255, 226, 140)), (1, (120, 70, 36))], inside)


def padlock():
    c = Canvas(64, 64)
    # shackle
    for k in range(24):
        ang = math.pi + k / 23 * math.pi
        x = 32 + 13 * math.cos(ang)
        y = 28 + 14 * math.sin(ang)
        c.circle(x, y, 4.2, (40, 30, 26))
        c.circle(x, y, 2.6, (196, 200, 210))
    c.fill_rect(15, 27, 49, 57, (40, 30, 26))
    body = framed(30, 26, 5, [(2, (120, 80, 30))], lambda x, y, d: mix((250, 214, 110), (200, 148, 56), y / 26))
    c.paste(body, 17, 29)
    c.circle(32, 39, 3.4, (60, 36, 20))
    c.fill_rect(30.8, 40, 33.2, 48, (60, 36, 20))
    return c


def fly_lock():
    """Laid over a floor not reached yet: the plate dims, a padlock at its end."""
    w, h = 180, 90
    c = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            d = rounded_rect_distance(x + 0.5, y + 0.5, 0, 0, w, h, 16)
            if d < 0:
                c.blend(x, y, (16, 14, 18), 0.55 * min(1.0, -d))
    c.paste(padlock(), w - 62, (h - 64) // 2)
    return c


def fly_seal():
    """A red seal stamped across a sealed floor."""
    w, h = 180, 90
    c = Canvas(w, h)
    c.fill_rect(0, 0, w, h, (20, 10, 10), a=0.45)
    for k in range(-2, 3):
        c.line(20 + k * 2, 8, w - 20 + k * 2, h - 8, (196, 40, 36), width=2.2, a=0.9)
        c.line(20 + k * 2, h - 8, w - 20 + k * 2, 8, (196, 40, 36), width=2.2, a=0.9)
    return c


def slider_track():
    def inside(x, y, depth):
        return mix((20, 12, 12), (60, 40, 34), y / 36) + (235,)

    return framed(560, 36, 18, [(2, (90, 56, 30)), (1, (40, 24, 18))], inside)


def slider_fill():
    def inside(x, y, depth):
        return mix((255, 226, 140), (214, 150, 60), y / 28)

    return framed(552, 28, 14, [(1, (150, 96, 40))], inside)


def slider_knob():
    c = Canvas(64, 64)
    c.circle(32, 34, 30, (40, 20, 14), a=0.5)
    c.circle(32, 32, 29, (100, 24, 22))
    for r in range(26, 0, -1):
        c.circle(32, 30, r, mix((255, 244, 200), (222, 164, 72), r / 26), soft=1.2)
    c.circle(32, 32, 8, (150, 40, 32))
    return c


def shop_pictures():
    return {
        "select_frame": select_frame(),
        "fly_open": fly_row(),
        "fly_open_pressed": fly_row(pressed=True),
        "frame_item_pressed": item_frame_pressed(),
        "fly_lock": fly_lock(),
        "fly_feng": fly_seal(),
        "slider_track": slider_track(),
        "slider_fill": slider_fill(),
        "slider_knob": slider_knob(),
    }
