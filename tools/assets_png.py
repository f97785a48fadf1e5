"""A tiny RGBA canvas and PNG writer (standard library only).

Everything the asset generator draws goes through Canvas: pixel-art designs
are painted at their design size and scaled up with nearest neighbour, the
procedural pictures (panels, scenes) are painted at their final size.
"""

import math
import struct
import zlib


def clamp8(v):
    v = int(round(v))
    return 0 if v < 0 else 255 if v > 255 else v


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    """Blends two RGB or RGBA colours; t = 0 gives c1."""
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    return tuple(clamp8(lerp(a, b, t)) for a, b in zip(c1, c2))


def rgba(c, alpha=255):
    return c if len(c) == 4 else (c[0], c[1], c[2], alpha)


def smoothstep(e0, e1, x):
    if e1 == e0:
        return 0.0 if x < e0 else 1.0
    t = (x - e0) / (e1 - e0)
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    return t * t * (3 - 2 * t)


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w = w
        self.h = h
        fill = rgba(fill)
        self.px = bytearray(bytes(fill) * (w * h))

    # --- pixels ---------------------------------------------------------
    def get(self, x, y):
        i = (y * self.w + x) * 4
        return tuple(self.px[i:i + 4])

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 4
            self.px[i:i + 4] = bytes(rgba(c))

    def blend(self, x, y, c, a=1.0):
        """Paints colour c over the pixel with coverage a (0..1) times c's alpha."""
        if not (0 <= x < self.w and 0 <= y < self.h):
            return
        c = rgba(c)
        a = a * c[3] / 255.0
        if a <= 0:
            return
        i = (y * self.w + x) * 4
        if a >= 0.999:
            self.px[i:i + 4] = bytes((c[0], c[1], c[2], 255))
            return
        dr, dg, db, da = self.px[i:i + 4]
        da /= 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for k, (s, d) in enumerate(zip(c[:3], (dr, dg, db))):
            self.px[i + k] = clamp8((s * a + d * da * (1 - a)) / oa)
        self.px[i + 3] = clamp8(oa * 255)

    # --- shapes ---------------------------------------------------------
    def fill_rect(self, x0, y0, x1, y1, c, a=1.0):
        """Fills [x0, x1) x [y0, y1)."""
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            for x in range(max(0, int(x0)), min(self.w, int(x1))):
                self.blend(x, y, c, a)

    def circle(self, cx, cy, r, c, a=1.0, soft=1.0):
        """Anti-aliased filled disc."""
        for y in range(max(0, int(cy - r - 2)), min(self.h, int(cy + r + 3))):
            for x in range(max(0, int(cx - r - 2)), min(self.w, int(cx + r + 3))):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                cov = 1.0 - smoothstep(r - soft, r, d)
                if cov > 0:
                    self.blend(x, y, c, a * cov)

    def ellipse(self, cx, cy, rx, ry, c, a=1.0):
        for y in range(max(0, int(cy - ry - 2)), min(self.h, int(cy + ry + 3))):
            for x in range(max(0, int(cx - rx - 2)), min(self.w, int(cx + rx + 3))):
                dx = (x + 0.5 - cx) / rx
                dy = (y + 0.5 - cy) / ry
                d = math.sqrt(dx * dx + dy * dy)
                cov = 1.0 - smoothstep(1.0 - 1.5 / max(rx, ry), 1.0, d)
                if cov > 0:
                    self.blend(x, y, c, a * cov)

    def glow(self, cx, cy, r, c, strength=1.0):
        """Soft radial light fading to nothing at radius r."""
        for y in range(max(0, int(cy - r)), min(self.h, int(cy + r + 1))):
            for x in range(max(0, int(cx - r)), min(self.w, int(cx + r + 1))):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / r
                if d < 1:
                    self.blend(x, y, c, strength * (1 - d) ** 2)

    def polygon(self, pts, c, a=1.0):
        """Even-odd scanline fill of a polygon given as (x, y) points."""
        ys = [p[1] for p in pts]
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            sy = y + 0.5
            xs = []
            n = len(pts)
            for i in range(n):
                x0, y0 = pts[i]
                x1, y1 = pts[(i + 1) % n]
                if (y0 <= sy < y1) or (y1 <= sy < y0):
                    xs.append(x0 + (sy - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for k in range(0, len(xs) - 1, 2):
                for x in range(max(0, int(round(xs[k]))), min(self.w, int(round(xs[k + 1])))):
                    self.blend(x, y, c, a)

    def line(self, x0, y0, x1, y1, c, width=1.0, a=1.0):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            self.circle(lerp(x0, x1, t), lerp(y0, y1, t), width / 2, c, a * 0.5, soft=0.8)

    def vgradient(self, stops, x0=0, y0=0, x1=None, y1=None):
        """Vertical gradient; stops = [(t, colour), ...] with t from 0 (top) to 1."""
        x1 = self.w if x1 is None else x1
        y1 = self.h if y1 is None else y1
        for y in range(y0, y1):
            t = (y - y0) / max(1, y1 - y0 - 1)
            c = gradient_at(stops, t)
            row = bytes(rgba(c)) * (x1 - x0)
            i = (y * self.w + x0) * 4
            self.px[i:i + len(row)] = row

    def rounded_rect(self, x0, y0, x1, y1, r, colour_fn, a=1.0):
        """Fills a rounded rectangle; colour_fn(x, y) gives each pixel's colour,
        so gradients and rims can be painted in one pass."""
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                d = rounded_rect_distance(x + 0.5, y + 0.5, x0, y0, x1, y1, r)
                cov = 1.0 - smoothstep(-0.8, 0.4, d)
                if cov > 0:
                    self.blend(x, y, colour_fn(x, y), a * cov)

    # --- composition ----------------------------------------------------
    def paste(self, src, ox, oy, alpha=1.0):
        for y in range(src.h):
            ty = oy + y
            if not 0 <= ty < self.h:
                continue
            for x in range(src.w):
                c = src.get(x, y)
                if c[3]:
                    self.blend(ox + x, ty, c, alpha)

    def scaled(self, k):
        """Nearest-neighbour enlargement by an integer factor."""
        out = Canvas(self.w * k, self.h * k)
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                i = (y * self.w + x) * 4
                row += self.px[i:i + 4] * k
            for j in range(k):
                o = ((y * k + j) * out.w) * 4
                out.px[o:o + len(row)] = row
        return out

    def flipped(self):
        out = Canvas(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                out.set(self.w - 1 - x, y, self.get(x, y))
        return out

    def map_pixels(self, fn):
        """Returns a copy with fn(r, g, b, a) -> (r, g, b, a) applied."""
        out = Canvas(self.w, self.h)
        p = self.px
        q = out.px
        for i in range(0, len(p), 4):
            q[i:i + 4] = bytes(clamp8(v) for v in fn(p[i], p[i + 1], p[i + 2], p[i + 3]))
        return out

    def is_opaque(self):
        return self.px[3::4] == b"\xff" * (self.w * self.h)


def gradient_at(stops, t):
    if t <= stops[0][0]:
        return stops[0][1]
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / max(1e-9, t1 - t0))
    return stops[-1][1]


def rounded_rect_distance(px, py, x0, y0, x1, y1, r):
    """Signed distance from a point to a rounded rectangle (negative inside)."""
    cx = (x0 + x1) / 2
    cy = (y0 + y1) / 2
    hx = (x1 - x0) / 2 - r
    hy = (y1 - y0) / 2 - r
    qx = abs(px - cx) - hx
    qy = abs(py - cy) - hy
    outside = math.hypot(max(qx, 0), max(qy, 0))
    inside = min(max(qx, qy), 0)
    return outside + inside - r


def _chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)


def _filtered(row, prev, bpp, ft):
    """One row under PNG filter ft (0 none, 1 Sub, 2 Up, 3 Average, 4 Paeth)."""
    if ft == 0:
        return row
    out = bytearray(len(row))
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i]
        if ft == 1:
            p = a
        elif ft == 2:
            p = b
        elif ft == 3:
            p = (a + b) >> 1
        else:
            c = prev[i - bpp] if i >= bpp else 0
            q = a + b - c
            pa, pb, pc = abs(q - a), abs(q - b), abs(q - c)
            p = a if pa <= pb and pa <= pc else b if pb <= pc else c
        out[i] = (x - p) & 255
    return bytes(out)


def _magnitude(data):
    """The sum of the bytes read as signed: the smaller, the better a filtered
    row compresses (the heuristic libpng uses)."""
    return sum(v if v < 128 else 256 - v for v in data)


def png_bytes(canvas):
    """Encodes the canvas, as RGB when it has no transparency, in the smaller
    of two ways. Enlarged pixel art: rows equal to the one above under the Up
    filter (all zeros), the others unfiltered. Painted scenes, whose gradients
    those leave large: each row under the filter that makes it smallest. The
    pixels are the same either way."""
    opaque = canvas.is_opaque()
    bpp = 3 if opaque else 4
    stride = canvas.w * 4
    rows = []
    for y in range(canvas.h):
        row = canvas.px[y * stride:(y + 1) * stride]
        if opaque:
            rgb = bytearray(canvas.w * 3)
            rgb[0::3] = row[0::4]
            rgb[1::3] = row[1::4]
            rgb[2::3] = row[2::4]
            row = rgb
        rows.append(bytes(row))
    plain = bytearray()
    adaptive = bytearray()
    prev = bytes(canvas.w * bpp)
    for y, row in enumerate(rows):
        if y > 0 and row == prev:
            plain += b"\x02" + bytes(len(row))
        else:
            plain += b"\x00" + row
        options = [(_filtered(row, prev, bpp, ft), ft) for ft in range(5)]
        best, ft = min(options, key=lambda o: (_magnitude(o[0]), o[1]))
        adaptive += bytes([ft]) + best
        prev = row
    idat = min(zlib.compress(bytes(plain), 9), zlib.compress(bytes(adaptive), 9), key=len)
    colour_type = 2 if opaque else 6
    ihdr = struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", ihdr) +
            _chunk(b"IDAT", idat) + _chunk(b"IEND", b""))


def save_png(canvas, path):
    with open(path, "wb") as f:
        f.write(png_bytes(canvas))


def read_png(path):
    """Decodes an 8-bit, non-interlaced RGB or RGBA PNG (what save_png writes)
    into a Canvas; None for anything else."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    pos, idat, head = 8, bytearray(), None
    while pos + 8 <= len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif tag == b"IDAT":
            idat += body
        pos += 12 + length
    if head is None:
        return None
    w, h, depth, ctype, _, _, interlace = head
    if depth != 8 or ctype not in (2, 6) or interlace:
        return None
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(bytes(idat))
    stride = w * bpp
    out = Canvas(w, h)
    prev = bytearray(stride)
    for y in range(h):
        ft = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ft == 1:
                line[i] = (line[i] + a) & 255
            elif ft == 2:
                line[i] = (line[i] + b) & 255
            elif ft == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ft == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        if bpp == 4:
            out.px[y * w * 4:(y + 1) * w * 4] = line
        else:
            row = bytearray(b"\xff" * (w * 4))
            row[0::4], row[1::4], row[2::4] = line[0::3], line[1::3], line[2::3]
            out.px[y * w * 4:(y + 1) * w * 4] = row
        prev = line
    return out
