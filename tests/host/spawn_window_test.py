#!/usr/bin/env python3
"""spawn with P_NOWAIT and P_OVERLAY under Wine, on an X display of its own
(Xvfb): a program that shows a window gives its handle, one that shows none
gives 0 after the 45 rounds of 333 ms, and P_OVERLAY ends the script with 0
once the window is there.

    spawn_window_test.py --program build/win32/src/OrvanNT.exe --wineprefix DIR

Wine's desktop takes its display from the first program of a server
session, so this test runs its own server in a prefix of its own, started
with the display set. Every wait has a limit.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

SCRIPTS = {
    "window": ('main() { h = spawn(P_NOWAIT, "windowprog"); '
               'printf(h != 0 ? "window\\n" : "no window\\n"); }'),
    "none": ('main() { h = spawn(P_NOWAIT, "childprog sleep 25"); printf("handle %d\\n", h); }'),
    "overlay": ('main() { spawn(P_OVERLAY, "windowprog"); printf("not reached\\n"); return 4; }'),
}


def start_display():
    for number in range(140, 170):
        if os.path.exists("/tmp/.X%d-lock" % number):
            continue
        display = subprocess.Popen(["Xvfb", ":%d" % number, "-screen", "0", "800x600x24"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        if display.poll() is None:
            return display, ":%d" % number
    raise RuntimeError("no free X display")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--wineprefix", required=True)
    options = parser.parse_args()
    display, name = start_display()
    env = dict(os.environ, WINEPREFIX=options.wineprefix, WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", WINEARCH="win32", DISPLAY=name)
    folder = tempfile.mkdtemp(prefix="spawn_window_")
    failures = []
    try:
        os.makedirs(options.wineprefix, exist_ok=True)
        subprocess.run(["wineserver", "-p"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        if not os.path.exists(os.path.join(options.wineprefix, "system.reg")):
            subprocess.run(["wineboot", "-i"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        for key, code in SCRIPTS.items():
            path = os.path.join(folder, key + ".vok")
            with open(path, "w") as source:
                source.write(code + "\n")
            started = time.monotonic()
            # Output goes to files: programs that Wine starts on the way (its
            # desktop, the new console) may inherit a pipe and keep it open.
            with open(path + ".out", "w+b") as out_file, open(path + ".err", "w+b") as err_file:
                result = subprocess.run(["wine", options.program, key + ".vok"], env=env,
                                        cwd=folder, stdin=subprocess.DEVNULL, stdout=out_file,
                                        stderr=err_file, timeout=90)
                out_file.seek(0)
                err_file.seek(0)
                result.stdout, result.stderr = out_file.read(), err_file.read()
            took = time.monotonic() - started
            out = result.stdout.decode("latin-1").replace("\r\n", "\n")
            expected = {"window": ("window\n", 0), "none": ("handle 0\n", 0),
                        "overlay": ("", 0)}[key]
            if (out, result.returncode) != expected:
                failures.append("%s: got %r with exit code %d, expected %r with %d; error %r"
                                % (key, out, result.returncode, expected[0], expected[1],
                                   result.stderr.decode("latin-1")))
            elif key == "none" and not 13 <= took <= 40:
                failures.append("none: took %.1f s, expected about 15" % took)
            print("%s %s (%.1f s)" % ("FAILED" if failures and failures[-1].startswith(key)
                                      else "ok", key, took))
    finally:
        subprocess.run(["wineserver", "-k"], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        display.terminate()
        display.wait(timeout=10)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
