#!/usr/bin/env python3
"""The game's font: Debian's WenQuanYi Micro Hei cut down to the characters
the game can show.

The full font is 5 MB, most of a web download; the game shows about two
thousand different characters. The subset keeps every character found in
the texts of the tables (every *.xml of the table folders), in the string
literals of the code (src/, where the window descriptions live too), all of
printable ASCII and the common Chinese punctuation, with the font's hinting
and layout features untouched, so text draws exactly as with the full font.

    python3 tools/font_subset.py             # writes res/Font/wqy-microhei-subset.ttf
    python3 tools/font_subset.py --verify    # 1: the committed subset is not what this makes
    python3 tools/font_subset.py --check --cfg DIR   # 65: DIR shows a character the subset lacks

Both checks first name every shown character the committed subset lacks,
with the file and line where it is used, and every one the full font lacks
(exit 65): such a text would draw as empty boxes. The output depends only on
the sources and the Debian font and fonttools versions: the font's own
timestamp is kept, so making it twice gives the same bytes.
"""

import argparse
import glob
import io
import logging
import os
import sys
import xml.parsers.expat


def need_fonttools():
    """Imports fontTools, or runs the script again under Debian's Python."""
    global ft_subset, TTFont
    try:
        from fontTools import subset as ft_subset
        from fontTools.ttLib import TTFont
    except ImportError:
        # Debian's fonttools is installed for Debian's own Python; a python3
        # of a version manager, first on PATH, does not see it.
        debian = "/usr/bin/python3"
        if os.path.exists(debian) and os.path.realpath(sys.executable) != os.path.realpath(debian):
            os.execv(debian, [debian, os.path.abspath(__file__), *sys.argv[1:]])
        sys.exit("font_subset: fontTools is missing: run tools/setup.sh (Debian's python3-fonttools)")


HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
SOURCE_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
SOURCE_INDEX = 0  # the proportional face; 1 is its monospaced twin
SUBSET = os.path.join(ROOT, "res", "Font", "wqy-microhei-subset.ttf")
TABLE_DIRS = [os.path.join(ROOT, "res", "ResCfgs"), os.path.join(ROOT, "tests", "fixtures", "starter", "ResCfgs")]
CODE_DIR = os.path.join(ROOT, "src")

# Drawn by the HUD and the counters from numbers, and by any text a table
# may yet use: ASCII, the Chinese full stops, commas, brackets and quotes.
# And 新, the glyph by which the game tells a Chinese font from another
# (SdlPlatform::FindFontFile): without it the game would pass the subset by.
ALWAYS = "".join(chr(c) for c in range(0x20, 0x7F)) + "，。、；：？！“”‘’（）《》〈〉【】「」『』…—～·￥％＋－新"


# A table of random text would otherwise print a line for each of thousands.
MAX_REPORTED = 50


def rel(path):
    p = os.path.relpath(path, ROOT)
    return path if p.startswith("..") else p


class UseError(Exception):
    """A source that cannot be read: its file and the fault."""


def shown(c):
    # Line ends and tabs lay text out; they are not drawn.
    o = ord(c)
    return not (o < 0x20 or 0x7F <= o < 0xA0)


def table_chars(path, uses):
    """Every character of the texts and attribute values of one table."""
    parser = xml.parsers.expat.ParserCreate("utf-8")
    where = []

    def note(text):
        line = parser.CurrentLineNumber
        for c in text:
            if shown(c) and c not in uses:
                uses[c] = f"{rel(path)}:{line}" + (f" (<{where[-1]}>)" if where else "")

    def start(name, attrs):
        where.append(name)
        for v in attrs.values():
            note(v)

    parser.StartElementHandler = start
    parser.EndElementHandler = lambda name: where.pop()
    parser.CharacterDataHandler = note
    try:
        with open(path, "rb") as f:
            parser.ParseFile(f)
    except xml.parsers.expat.ExpatError as e:
        raise UseError(f"{rel(path)}:{e.lineno}: not a readable table: {xml.parsers.expat.errors.messages[e.code]}")
    except OSError as e:
        raise UseError(f"{rel(path)}: cannot read: {e.strerror}")


SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v",
                  "\\": "\\", "'": "'", '"': '"', "?": "?"}


def prefix(text, i):
    """The identifier or number that ends right before position i."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] == "_"):
        j -= 1
    return text[j:i]


def cpp_literals(text):
    """(line, value) of every string literal of a C++ source, comments and
    character literals skipped. Bytes written as \\x or octal escapes are
    data, not text, and are left out."""
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif c == "R" and text.startswith('R"', i) and prefix(text, i) in ("", "u8", "u", "U", "L"):
            open_end = text.find("(", i + 2)
            delim = text[i + 2:open_end]
            close = text.find(")" + delim + '"', open_end)
            if open_end < 0 or close < 0:
                return
            value = text[open_end + 1:close]
            yield line, value
            line += value.count("\n")
            i = close + len(delim) + 2
        elif c in "\"'" and prefix(text, i) in ("", "u8", "u", "U", "L"):
            # Anything else before a quote is a number's digit separator (1'000).
            start_line = line
            out = []
            i += 1
            while i < n and text[i] != c and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n:
                    e = text[i + 1]
                    if e in SIMPLE_ESCAPES:
                        out.append(SIMPLE_ESCAPES[e])
                        i += 2
                    elif e in "uU":
                        digits = 4 if e == "u" else 8
                        try:
                            out.append(chr(int(text[i + 2:i + 2 + digits], 16)))
                        except ValueError:
                            pass
                        i += 2 + digits
                    elif e == "x":
                        i += 2
                        while i < n and text[i] in "0123456789abcdefABCDEF":
                            i += 1
                    else:  # octal
                        i += 2
                        while i < n and text[i] in "01234567":
                            i += 1
                    continue
                out.append(text[i])
                i += 1
            i += 1
            if c == '"':
                yield start_line, "".join(out)
        else:
            i += 1


def code_chars(directory, uses):
    for path in sorted(glob.glob(os.path.join(directory, "**", "*.*"), recursive=True)):
        if not path.endswith((".cpp", ".h")):
            continue
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except (OSError, UnicodeDecodeError) as e:
            raise UseError(f"{rel(path)}: cannot read as UTF-8: {e}")
        for line, value in cpp_literals(text):
            for c in value:
                if shown(c) and c not in uses:
                    uses[c] = f"{rel(path)}:{line}"


def gather(table_dirs, code_dir):
    """character -> the first place it is used."""
    uses = {c: "always kept (ASCII and punctuation)" for c in ALWAYS}
    for d in table_dirs:
        if not os.path.isdir(d):
            raise UseError(f"{rel(d)}: no such table folder")
        for path in sorted(glob.glob(os.path.join(d, "*.xml"))):
            if os.path.isfile(path):
                table_chars(path, uses)
    if code_dir:
        code_chars(code_dir, uses)
    return uses


def describe(c):
    return f"'{c}' (U+{ord(c):04X})" if c.isprintable() else f"U+{ord(c):04X}"


def missing(uses, font, what):
    cmap = font.getBestCmap()
    return [f"{where}: character {describe(c)} is not in {what}"
            for c, where in sorted(uses.items(), key=lambda kv: (kv[1], kv[0])) if ord(c) not in cmap]


def load_source():
    if not os.path.exists(SOURCE_FONT):
        raise UseError(f"{SOURCE_FONT}: missing: run tools/setup.sh (Debian's fonts-wqy-microhei)")
    return TTFont(SOURCE_FONT, fontNumber=SOURCE_INDEX, lazy=False)


def make_subset(chars):
    """The bytes of the subset font holding these characters."""
    # Its one note is that it drops the font editor's timestamp table.
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    options = ft_subset.Options()
    options.font_number = SOURCE_INDEX
    # Every name record stays: the copyright and the licence travel with the
    # file, and the font keeps its names in every language.
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.name_legacy = True
    font = ft_subset.load_font(SOURCE_FONT, options)
    sub = ft_subset.Subsetter(options)
    sub.populate(unicodes=sorted(ord(c) for c in chars))
    sub.subset(font)
    out = io.BytesIO()
    ft_subset.save_font(font, out, options)
    return out.getvalue()


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    mode = ap.add_mutually_exclusive_group()
    mode.add_argument("--verify", action="store_true", help="compare the committed subset with a fresh one")
    mode.add_argument("--check", action="store_true",
                      help="only check that every character shown is in the committed subset")
    ap.add_argument("--cfg", action="append", metavar="DIR",
                    help="the table folders to read (default: the shipped tower and the starter fixture)")
    ap.add_argument("--out", default=SUBSET, help="where to write the subset (default: %(default)s)")
    args = ap.parse_args(argv)
    need_fonttools()
    table_dirs = [os.path.abspath(d) for d in args.cfg] if args.cfg else TABLE_DIRS
    try:
        uses = gather(table_dirs, CODE_DIR)
        source = load_source()
    except UseError as e:
        print(f"font_subset: {e}", file=sys.stderr)
        return 65
    faults = missing(uses, source, f"the font itself ({SOURCE_FONT}): it would draw as an empty box")
    if args.verify or args.check:
        try:
            committed = TTFont(args.out)
        except Exception as e:  # fontTools raises many kinds on a damaged file
            print(f"font_subset: {rel(args.out)}: not a readable font ({e}): run tools/font_subset.py",
                  file=sys.stderr)
            return 65
        in_font = {c: w for c, w in uses.items() if ord(c) in source.getBestCmap()}
        faults += missing(in_font, committed, f"{rel(args.out)}, which holds only the characters of the texts "
                          "it was made from (tools/font_subset.py makes it)")
    if faults:
        for f in faults[:MAX_REPORTED]:
            print(f"font_subset: {f}", file=sys.stderr)
        if len(faults) > MAX_REPORTED:
            print(f"font_subset: and {len(faults) - MAX_REPORTED} more characters", file=sys.stderr)
        return 65
    if args.check:
        return 0
    data = make_subset(uses)
    if args.verify:
        with open(args.out, "rb") as f:
            if f.read() != data:
                # Another Debian version of the font or of fonttools cuts other
                # bytes from the same characters. That is no fault of the tree:
                # only a subset whose characters are not the texts' own is.
                if set(committed.getBestCmap()) == {ord(c) for c in uses}:
                    print(f"font_subset: note: {rel(args.out)} holds exactly the characters of the texts, "
                          "but this machine's font or fonttools would cut other bytes from them",
                          file=sys.stderr)
                    return 0
                print(f"font_subset: {rel(args.out)} is not what tools/font_subset.py makes from the texts "
                      "(run it)", file=sys.stderr)
                return 1
        return 0
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    if os.path.islink(args.out):
        os.remove(args.out)
    with open(args.out, "wb") as f:
        f.write(data)
    print(f"{rel(args.out)}: {len(uses)} characters, {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
