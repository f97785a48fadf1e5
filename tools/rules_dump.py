"""What the game knows that the tools need, asked of the game itself.

`pilgrim --dump-rules` prints the tables' fields, the climb, the fixed ids
and the rules' tables as JSON; the tools read that instead of keeping copies
that drift. The binary is the one given, else $PILGRIM, else build/pilgrim of
this checkout.
"""
import json
import os
import subprocess

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


class RulesError(Exception):
    pass


_cache = {}


def binary(path=None):
    return path or os.environ.get("PILGRIM") or os.path.join(ROOT, "build", "pilgrim")


def load(path=None):
    exe = binary(path)
    if exe in _cache:
        return _cache[exe]
    if not os.path.isfile(exe):
        raise RulesError(f"{exe}: no game binary to ask for its rules; build it first "
                         "(cmake --build build) or name it with --pilgrim or $PILGRIM")
    try:
        run = subprocess.run([exe, "--dump-rules"], capture_output=True, timeout=60)
    except OSError as e:
        raise RulesError(f"{exe}: {e}") from None
    if run.returncode != 0:
        raise RulesError(f"{exe} --dump-rules stopped with code {run.returncode}: "
                         f"{run.stderr.decode(errors='replace').strip()}")
    try:
        rules = json.loads(run.stdout)
    except ValueError as e:
        raise RulesError(f"{exe} --dump-rules: not JSON ({e})") from None
    _cache[exe] = rules
    return rules


def table_names(rules):
    """The eleven tables in the game's loading order."""
    return [t["name"] for t in rules["tables"]]


def fields(rules, table):
    for t in rules["tables"]:
        if t["name"] == table:
            return [f["name"] for f in t["fields"]]
    raise RulesError(f"the game has no table '{table}'")


def text_fields(rules):
    return {f["name"] for t in rules["tables"] for f in t["fields"] if f["kind"] == "text"}
