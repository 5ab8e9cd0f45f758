#!/usr/bin/env python3
"""Lines of output (lines.vok, 10000 by default) in OrvanWNT's text window on
a display of its own (Xvfb) and in OrvanNT on a Wine console behind a
pseudo-terminal; prints the best of N runs of each and their ratio. A
console run that takes longer than --console-limit seconds is stopped and
reported as such (Wine's console behind a terminal is slow).

    bench/window_output.py [--win32 build/win32] [--runs 3] [--lines 10000]

Uses a Wine prefix of its own under the build directory."""
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def best(runs, command, env, limit):
    """The best time of [runs], or None when a run went past [limit] seconds."""
    times = []
    for _ in range(runs):
        started = time.monotonic()
        process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        try:
            process.wait(limit)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, 9)
            process.wait()
            return None
        times.append(time.monotonic() - started)
    return min(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--win32", default=os.path.join(HERE, "..", "build", "win32"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--lines", type=int, default=10000)
    parser.add_argument("--console-limit", type=float, default=120)
    options = parser.parse_args()
    state = os.path.abspath(os.path.join(options.win32, "bench-window"))
    display_script = os.path.join(HERE, "..", "tests", "host", "window", "display.sh")
    subprocess.run([display_script, "start", state], check=True)
    try:
        with open(os.path.join(state, "display")) as f:
            display = ":" + f.read().strip()
        env = dict(os.environ, DISPLAY=display, WINEPREFIX=os.path.join(state, "prefix"),
                   WINEDEBUG="-all", WINEARCH="win32")
        script = os.path.join(HERE, "lines.vok")
        lines = str(options.lines)
        window = best(options.runs, ["wine", os.path.join(options.win32, "src", "OrvanWNT.exe"),
                                     script, lines], env, 600)
        console_command = "wine %s %s %s" % (os.path.join(options.win32, "src", "OrvanNT.exe"),
                                             script, lines)
        console = best(options.runs, ["script", "-qc", console_command, "/dev/null"], env,
                       options.console_limit)
        print(f"{options.lines} lines: text window {window:.2f} s", end="")
        if console is None:
            print(f", console more than {options.console_limit:.0f} s")
        else:
            print(f", console {console:.2f} s, window/console {window / console:.2f}")
    finally:
        subprocess.run([display_script, "stop", state])


sys.exit(main())
