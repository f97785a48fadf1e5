#!/usr/bin/env python3
"""Measures what the game costs a phone: resident memory, and idle CPU.

The session: tools/memory_session.txt (the lobby, a new game and its first
steps, every window opened and closed, ten floors climbed) played through the
real binary in a window, one command at a time on standard input. At each
`state` line the game is caught between two commands, and its resident set
(VmRSS) and its peak so far (VmHWM) are read from /proc; a `# mark NAME`
comment names the `state` that follows it. The first mark also gives the
time from the start to the first answer, which comes just after the first
lobby frame is drawn. The peak of the whole session is read at its end.

The idle lobby: the game started without a script, as a player starts it;
after a few seconds its CPU time over the next few seconds is taken as a
share of one core, and its resident set with it. (A script's `wait` runs
frames back to back, so a scripted wait says nothing of idle CPU.)

The game draws to an X display: without a DISPLAY, a private Xvfb
(tools/setup.sh installs it) is started with a screen larger than the
window, so the window keeps the size asked for. --renderer software sets
SDL_RENDER_DRIVER=software, and SDL_FRAMEBUFFER_ACCELERATION=0 so that SDL
puts the frames on the screen through X itself rather than through GL (which
would load the GL driver, about 100 MiB, into a program that draws without
it); gl leaves SDL its defaults, which under Xvfb are Mesa's software GL
(llvmpipe).

usage: measure_memory.py [--binary build/pilgrim] [--res res] [--size 1920x1080]
                         [--renderer software|gl] [--script FILE] [--json] [--log]
"""
import argparse
import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
IDLE_SETTLE_S = 3.0
IDLE_MEASURE_S = 4.0


def status_mib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return round(int(line.split()[1]) / 1024, 1)
    return 0.0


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
    """Yields (name, line): name is the mark of a `state` line, else None."""
    name = None
    for raw in pathlib.Path(script).read_text().splitlines():
        line = raw.strip()
        if line.startswith("# mark "):
            name = line[len("# mark "):].strip()
            continue
        if not line or line.startswith("#"):
            continue
        if line.split()[0] == "state":
            yield name or "state", line
            name = None
        else:
            yield None, line


def play_session(cmd, env, script, stderr):
    marks = []
    started = time.monotonic()
    game = subprocess.Popen(cmd + ["--script", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=stderr, env=env, text=True)
    peak = 0.0
    try:
        for name, line in session_steps(script):
            game.stdin.write(line + "\n")
            game.stdin.flush()
            if name is None:
                continue
            if not game.stdout.readline():
                break
            entry = {"mark": name, "rss_mib": status_mib(game.pid, "VmRSS"),
                     "peak_mib": status_mib(game.pid, "VmHWM")}
            if not marks:
                entry["first_answer_s"] = round(time.monotonic() - started, 3)
            marks.append(entry)
        if game.poll() is None:
            peak = status_mib(game.pid, "VmHWM")
        game.stdin.close()
        rc = game.wait(timeout=60)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    return rc, marks, peak


def idle_lobby(cmd, env, stderr):
    game = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr, env=env)
    try:
        time.sleep(IDLE_SETTLE_S)
        before_cpu, before = cpu_seconds(game.pid), time.monotonic()
        time.sleep(IDLE_MEASURE_S)
        share = (cpu_seconds(game.pid) - before_cpu) / (time.monotonic() - before)
        result = {"idle_cpu_percent": round(100 * share, 1), "rss_mib": status_mib(game.pid, "VmRSS"),
                  "peak_mib": status_mib(game.pid, "VmHWM")}
        game.send_signal(signal.SIGTERM)  # SDL turns it into a quit
        game.wait(timeout=30)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    return result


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
    if args.renderer == "software":
        env["SDL_RENDER_DRIVER"] = "software"
        env.setdefault("SDL_FRAMEBUFFER_ACCELERATION", "0")
    else:
        env.pop("SDL_RENDER_DRIVER", None)
    xvfb = None
    if not env.get("DISPLAY"):
        xvfb, env["DISPLAY"] = start_xvfb(width, height)
    stderr = None if args.log else subprocess.DEVNULL
    data = tempfile.mkdtemp(prefix="pilgrim-memory-")
    cmd = [args.binary, "--res", args.res, "--data", data, "--size", args.size]
    try:
        rc, marks, peak = play_session(cmd + ["--ads", "scripted"], env, args.script, stderr)
        idle = idle_lobby(cmd + ["--ads", "offline"], env, stderr)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(data, ignore_errors=True)

    mode = f"window, {args.renderer} renderer"
    result = {"mode": mode, "size": args.size, "exit": rc, "marks": marks, "peak_mib": peak, "idle_lobby": idle}
    if args.json:
        print(json.dumps(result))
    else:
        print(f"{mode}, {args.size}: session exit code {rc}")
        for m in marks:
            extra = f"  (first answer after {m['first_answer_s']} s)" if "first_answer_s" in m else ""
            print(f"  {m['mark']:<32} RSS {m['rss_mib']:6.1f} MiB  peak {m['peak_mib']:6.1f} MiB{extra}")
        print(f"  peak RSS of the session: {peak:.1f} MiB")
        print(f"  idle lobby, unscripted: {idle['idle_cpu_percent']:.1f} % of a core, RSS {idle['rss_mib']:.1f} MiB")
    return 0 if rc == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
