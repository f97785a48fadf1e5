#!/usr/bin/env python3
"""Plays the walkthroughs under Node on the browser build and natively, and
requires the two to print the very same bytes (every state line, the final
one included): the browser build plays the same game.

usage: node_walkthroughs.py NATIVE_BINARY PILGRIM_JS WALKTHROUGH_DIR [--cfg DIR]
"""
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent


def run(cmd, text):
    r = subprocess.run(cmd, input=text, capture_output=True, timeout=1200)
    return r.returncode, r.stdout, r.stderr.decode("utf-8", errors="replace")


def main():
    native, js, folder, *extra = sys.argv[1:]
    scripts = sorted(pathlib.Path(folder).glob("ending*.txt"))
    if not scripts:
        print(f"{folder}: no walkthrough", file=sys.stderr)
        return 1
    passed = failed = 0
    for script in scripts:
        text = script.read_bytes() + b"\nstate\n"
        args = ["--headless", "--script", "-", *extra]
        want = run([native, *args], text)
        got = run(["node", "--no-experimental-fetch", str(HERE / "node_run.js"), js, *args], text)
        if got[:2] == want[:2]:
            passed += 1
            print(f"{script}: the browser build ends as the native one ({len(got[1])} bytes)")
            continue
        failed += 1
        print(f"{script}: the browser build differs (exit {got[0]}, native {want[0]})")
        a, b = got[1].splitlines(), want[1].splitlines()
        for i, (x, y) in enumerate(zip(a, b)):
            if x != y:
                print(f"  first difference at output line {i + 1}:\n  web:    {x[:300]!r}\n  native: {y[:300]!r}")
                break
        else:
            print(f"  web printed {len(a)} lines, native {len(b)}")
        if got[2].strip():
            print("  web stderr: " + got[2].strip()[-600:])
    print(f"web walkthroughs: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
