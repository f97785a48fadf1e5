#!/usr/bin/env python3
"""Puts the page beside the browser build and prints the download's size.

Copies the page and the manifest, makes the home-screen icons from the
hero's portrait (scaled whole times, so the pixel art stays sharp), writes
the service worker with the list of files and a version taken from their
content (a new build replaces the cached one), and prints each file's size
raw and gzipped.

usage: stamp.py WEB_DIR RES_DIR OUT_DIR
"""
import gzip
import hashlib
import pathlib
import shutil
import struct
import sys
import zlib

GAME = ["pilgrim.js", "pilgrim.wasm", "pilgrim.data"]
PAGE = ["index.html", "manifest.webmanifest"]
ICON = "Img/UI/jue_wu.png"
ICON_SCALES = [2, 4]  # 128 px art: 256 and 512 px icons


def read_png(path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat, head = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    w, h, depth, colour, _, _, interlace = head
    if depth != 8 or colour != 6 or interlace:
        raise SystemExit(f"{path}: the icon must be 8-bit RGBA, not interlaced")
    raw, stride, rows, prev = zlib.decompress(idat), w * 4, [], bytearray(w * 4)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, rows


def write_png(path, w, h, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + bytes(r) for r in rows)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
                     chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def scaled(w, h, rows, k):
    out = []
    for r in rows:
        line = bytearray()
        for x in range(w):
            line += r[x * 4:x * 4 + 4] * k
        out += [line] * k
    return w * k, h * k, out


def main():
    web, res, out = (pathlib.Path(a) for a in sys.argv[1:4])
    for name in PAGE:
        shutil.copyfile(web / name, out / name)
    w, h, rows = read_png(res / ICON)
    icons = []
    for k in ICON_SCALES:
        name = f"icon-{w * k}.png"
        write_png(out / name, *scaled(w, h, rows, k))
        icons.append(name)
    files = PAGE + GAME + icons
    digest = hashlib.sha256()
    for name in files:
        digest.update((out / name).read_bytes())
    worker = (web / "sw.js").read_text(encoding="utf-8")
    worker = worker.replace("@VERSION@", digest.hexdigest()[:16])
    worker = worker.replace("@FILES@", ", ".join(['"./"'] + [f'"./{n}"' for n in files]))
    (out / "sw.js").write_text(worker, encoding="utf-8")
    total_raw = total_gz = 0
    for name in files + ["sw.js"]:
        data = (out / name).read_bytes()
        gz = len(gzip.compress(data, 9))
        total_raw += len(data)
        total_gz += gz
        print(f"web: {name:22} {len(data) / 1e6:7.2f} MB  {gz / 1e6:6.2f} MB gzipped")
    print(f"web: download {total_raw / 1e6:.2f} MB, {total_gz / 1e6:.2f} MB gzipped")


if __name__ == "__main__":
    main()
