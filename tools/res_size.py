#!/usr/bin/env python3
"""How big the game's download is: res/ folder by folder, raw and gzipped,
and the whole with any extra files (the web build's wasm and script).

    python3 tools/res_size.py
    python3 tools/res_size.py --exclude walkthrough --extra build-web/pilgrim.wasm --limit 2.5

The web page preloads res/ as one packed file, so the gzipped figure of a
folder is that of its files laid end to end in name order, as the pack
holds them; an extra file is gzipped on its own, as a server sends it.
gzip at level 9. Exit 1 when --limit (megabytes of 10^6 bytes, gzipped, of
the whole) is passed, so a build can refuse to grow past it.
"""

import argparse
import gzip
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
MB = 1000 * 1000


def files_under(top, exclude):
    out = []
    for d, dirs, names in os.walk(top):
        dirs[:] = sorted(x for x in dirs if os.path.relpath(os.path.join(d, x), top) not in exclude)
        for n in sorted(names):
            p = os.path.join(d, n)
            if os.path.relpath(p, top) not in exclude and os.path.isfile(p):
                out.append(p)
    return out


def packed(paths):
    """(raw, gzipped) bytes of the files laid end to end."""
    raw = bytearray()
    for p in paths:
        with open(p, "rb") as f:
            raw += f.read()
    return len(raw), len(gzip.compress(bytes(raw), compresslevel=9, mtime=0))


def human(n):
    return f"{n / MB:7.3f} MB"


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--res", default=os.path.join(ROOT, "res"), help="the resource folder (default: %(default)s)")
    ap.add_argument("--exclude", action="append", default=[], metavar="PATH",
                    help="a file or folder of the resource folder that is not shipped (repeatable)")
    ap.add_argument("--extra", action="append", default=[], metavar="FILE", help="another file of the download")
    ap.add_argument("--limit", type=float, metavar="MB", help="fail when the whole, gzipped, is larger")
    args = ap.parse_args(argv)
    if not os.path.isdir(args.res):
        print(f"res_size: {args.res}: no such folder", file=sys.stderr)
        return 2
    exclude = {os.path.normpath(e) for e in args.exclude}
    total_raw = total_gz = 0
    rows = []
    groups = {}
    for p in files_under(args.res, exclude):
        parts = os.path.relpath(p, args.res).split(os.sep)
        key = os.path.join(*parts[:2]) if len(parts) > 2 else parts[0]
        groups.setdefault(key, []).append(p)
    for key in sorted(groups):
        raw, gz = packed(groups[key])
        rows.append((f"res/{key}", len(groups[key]), raw, gz))
    all_raw, all_gz = packed([p for k in sorted(groups) for p in groups[k]])
    rows.append(("res/ (packed)", sum(len(g) for g in groups.values()), all_raw, all_gz))
    total_raw, total_gz = all_raw, all_gz
    for e in args.extra:
        try:
            raw, gz = packed([e])
        except OSError as err:
            print(f"res_size: {e}: {err.strerror}", file=sys.stderr)
            return 2
        rows.append((e, 1, raw, gz))
        total_raw += raw
        total_gz += gz
    rows.append(("download", None, total_raw, total_gz))
    width = max(len(r[0]) for r in rows)
    print(f"{'':{width}}  files        raw      gzipped")
    for name, count, raw, gz in rows:
        print(f"{name:{width}}  {'' if count is None else count:>5}  {human(raw)}  {human(gz)}")
    if args.limit is not None and total_gz > args.limit * MB:
        print(f"res_size: the download is {total_gz / MB:.3f} MB gzipped, over the limit of {args.limit} MB",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
