#!/usr/bin/env python3
"""Measures what the game costs a phone: resident memory and idle CPU.

Runs tools/memory_session.txt (a new game, every window opened and closed, ten
floors climbed) through the real binary in a window, feeding it
one command at a time on standard input. At each `state` line of the session
the game is caught between two commands, and its resident set (VmRSS), its
peak so far (VmHWM) and the CPU it used since the last mark are read from
/proc. A `# mark NAME` comment names the `state` that follows it; a
`# idle NAME` comment before a `wait` reports the CPU that wait used as a share of
one core.

The game draws to an X display: without a
DISPLAY, a private Xvfb (tools/setup.sh installs it) is started with a screen
larger than the window, so the window keeps the size asked for. --renderer
software sets SDL_RENDER_DRIVER=software, and SDL_FRAMEBUFFER_ACCELERATION=0
so that SDL puts the frames on the screen through X itself rather than
through GL (which would load the GL driver, about 100 MiB, into a program
that draws without it); gl leaves SDL its defaults, which under Xvfb are
Mesa's software GL (llvmpipe).

usage: measure_memory.py [--binary build/pilgrim] [--res res] [--size 1920x1080]
                         [--renderer software|gl] [--script FILE]
                         [--json] [--log]
"""
import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        # The command name may hold blanks: the fields that follow it start
        # after its closing parenthesis.
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime + stime
    return ticks / os.sysconf("SC_CLK_TCK")


def start_xvfb(width, height):
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        sys.exit("measure_memory: no DISPLAY and no Xvfb (run tools/setup.sh)")
    # Room around the window: the game shrinks a window that does not fit the
    # desktop's usable area with a margin.
    screen = f"{int(width * 1.25) + 64}x{int(height * 1.25) + 64}x24"
    for number in range(90, 140):
        if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        proc = subprocess.Popen([xvfb, f":{number}", "-screen", "0", screen, "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return proc, f":{number}"
            if proc.poll() is not None:
                break
            time.sleep(0.05)
        proc.kill()
        proc.wait()
    sys.exit("measure_memory: Xvfb would not start")


def session_steps(script):
    """Yields (kind, name, line): kind is 'mark' for a state to sample,
    'idle' for a wait whose CPU share is reported, else 'cmd'."""
    name = None
    idle = False
    for raw in pathlib.Path(script).read_text().splitlines():
        line = raw.strip()
        if line.startswith("# mark "):
            name = line[len("# mark "):].strip()
            continue
        if line.startswith("# idle"):
            idle = True
            name = line[len("# idle"):].strip() or None
            continue
        if not line or line.startswith("#"):
            continue
        word = line.split()[0]
        if word == "state":
            yield "mark", name or "state", line
            name = None
        elif idle and word == "wait":
            yield "idle", name or line, line
            idle = False
            name = None
        else:
            yield "cmd", None, line


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default=str(ROOT / "build" / "pilgrim"))
    ap.add_argument("--res", default=str(ROOT / "res"))
    ap.add_argument("--size", default="1920x1080")
    ap.add_argument("--renderer", choices=["software", "gl"], default="software")
    ap.add_argument("--script", default=str(ROOT / "tools" / "memory_session.txt"))
    ap.add_argument("--json", action="store_true", help="print one JSON object instead of a table")
    ap.add_argument("--log", action="store_true", help="let the game's diagnostic log through on standard error")
    args = ap.parse_args()
    width, height = (int(v) for v in args.size.split("x"))

    env = dict(os.environ)
    xvfb = None
    mode = f"window, {args.renderer} renderer"
    if args.renderer == "software":
        env["SDL_RENDER_DRIVER"] = "software"
        env.setdefault("SDL_FRAMEBUFFER_ACCELERATION", "0")
    else:
        env.pop("SDL_RENDER_DRIVER", None)
    if not env.get("DISPLAY"):
        xvfb, env["DISPLAY"] = start_xvfb(width, height)

    data = tempfile.mkdtemp(prefix="pilgrim-memory-")
    cmd = [args.binary, "--script", "-", "--res", args.res, "--data", data, "--size", args.size, "--ads", "scripted"]
    marks = []
    started = time.monotonic()
    game = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=None if args.log else subprocess.DEVNULL,
                            env=env, text=True)
    try:
        last_cpu = 0.0
        for kind, name, line in session_steps(args.script):
            if kind == "idle":
                before_cpu, before = cpu_seconds(game.pid), time.monotonic()
            game.stdin.write(line + "\n")
            game.stdin.flush()
            if kind == "idle":
                # The wait is over once the game answers the next state.
                game.stdin.write("state\n")
                game.stdin.flush()
                if not game.stdout.readline():
                    break
                share = (cpu_seconds(game.pid) - before_cpu) / max(1e-6, time.monotonic() - before)
                marks.append({"mark": name, "idle_cpu_percent": round(100 * share, 1)})
            elif kind == "mark":
                if not game.stdout.readline():
                    break
                now_cpu = cpu_seconds(game.pid)
                entry = {"mark": name, "rss_mib": round(status_kib(game.pid, "VmRSS") / 1024, 1),
                         "peak_mib": round(status_kib(game.pid, "VmHWM") / 1024, 1),
                         "cpu_s": round(now_cpu - last_cpu, 2)}
                if not marks:
                    # The game draws its first lobby frame before it reads a command.
                    entry["first_answer_s"] = round(time.monotonic() - started, 3)
                marks.append(entry)
                last_cpu = now_cpu
        peak = status_kib(game.pid, "VmHWM") / 1024 if game.poll() is None else 0
        game.stdin.close()
        rc = game.wait(timeout=60)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(data, ignore_errors=True)
    result = {"mode": mode, "size": args.size, "exit": rc, "marks": marks, "peak_mib": round(peak, 1)}
    if args.json:
        print(json.dumps(result))
    else:
        print(f"{mode}, {args.size}: exit code {rc}")
        for m in marks:
            if "idle_cpu_percent" in m:
                print(f"  idle {m['mark']:<28} {m['idle_cpu_percent']:6.1f} % of a core")
            else:
                extra = f"  (first answer after {m['first_answer_s']} s)" if "first_answer_s" in m else ""
                print(f"  {m['mark']:<33} RSS {m['rss_mib']:6.1f} MiB  peak {m['peak_mib']:6.1f} MiB{extra}")
        print(f"  peak RSS of the session: {peak:.1f} MiB")
    return 0 if rc == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
