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
import sys

# The icons are read and written by the asset generator's own PNG code.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tools"))
from assets_png import read_png, save_png  # noqa: E402

GAME = ["pilgrim.js", "pilgrim.wasm", "pilgrim.data"]
PAGE = ["index.html", "manifest.webmanifest"]
ICON = "Img/UI/jue_wu.png"
ICON_SCALES = [2, 4]  # 128 px art: 256 and 512 px icons


def main():
    web, res, out = (pathlib.Path(a) for a in sys.argv[1:4])
    for name in PAGE:
        shutil.copyfile(web / name, out / name)
    art = read_png(res / ICON)
    if art is None:
        raise SystemExit(f"{res / ICON}: not an 8-bit, non-interlaced PNG")
    icons = []
    for k in ICON_SCALES:
        name = f"icon-{art.w * k}.png"
        save_png(art.scaled(k), out / name)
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
