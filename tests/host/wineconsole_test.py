#!/usr/bin/env python3
"""OrvanNT.exe in a Wine console window (wineconsole under Xvfb), where keys
are typed as a user types them: a Ctrl+C typed while getch waits is read as
the key 3, as a Windows console gives it in input mode 0.

    wineconsole_test.py --program build/win32/src/OrvanNT.exe --wineprefix DIR

The window needs a Wine server that has the display, so the run uses a copy
of the prefix with a server of its own.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

SCRIPT = """
main() {
    f = fopen("ready.txt", "w"); fprintf(f, "ready\\n"); fclose(f);
    k = getch();
    f = fopen("key.txt", "w"); fprintf(f, "key %d\\n", k); fclose(f);
}
"""


def wait_for(path, seconds):
    """Waits until the script has written the file and closed it: its one
    line is complete."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            with open(path) as written:
                if written.read().endswith("\n"):
                    return True
        except OSError:
            pass
        if time.monotonic() > deadline:
            return False
        time.sleep(0.2)


def attempt(options):
    """One run of the script in a console window: None when getch read the
    typed Ctrl+C as the key 3, else what went wrong."""
    with tempfile.TemporaryDirectory(prefix="wineconsole_test_") as directory:
        prefix = os.path.join(directory, "prefix")
        shutil.copytree(options.wineprefix, prefix, symlinks=True)
        with open(os.path.join(directory, "ctrlc.vok"), "w") as script:
            script.write(SCRIPT)
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24"],
                                pass_fds=[write_end], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        os.close(write_end)
        display = ":" + os.read(read_end, 16).decode().strip()
        os.close(read_end)
        env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEARCH="win32",
                   WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY=display)
        console = None
        try:
            console = subprocess.Popen(["wineconsole", options.program, "ctrlc.vok"], cwd=directory,
                                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if not wait_for(os.path.join(directory, "ready.txt"), 120):
                return "the script never started"
            windows = []
            deadline = time.monotonic() + 30
            while not windows and time.monotonic() < deadline:
                windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                                         env=env, capture_output=True, text=True).stdout.split()
                time.sleep(0.2)
            if not windows:
                names = subprocess.run(["xwininfo", "-root", "-tree"], env=env,
                                       capture_output=True, text=True).stdout
                return "no console window: " + names
            # The script writes its file just before getch puts the console
            # in the mode that reads Ctrl+C as a key: a Ctrl+C typed in
            # between is a break, as it should be, and ends the run.
            time.sleep(1.5)
            subprocess.run(["xdotool", "windowfocus", "--sync", windows[0]], env=env,
                           capture_output=True)
            subprocess.run(["xdotool", "key", "ctrl+c"], env=env, check=True)
            if not wait_for(os.path.join(directory, "key.txt"), 30):
                return "getch never returned"
            with open(os.path.join(directory, "key.txt")) as result:
                shown = result.read().strip()
            if shown != "key 3":
                return "a typed Ctrl+C gave %r, expected 'key 3'" % shown
        finally:
            subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
            if console:
                try:
                    console.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    console.kill()
            xvfb.terminate()
            xvfb.wait()
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--wineprefix", required=True)
    options = parser.parse_args()
    # Keys typed into a window of a loaded machine can be lost or land before
    # the window has the focus: a run that fails that way is tried again, a
    # wrong key is not.
    for _ in range(3):
        problem = attempt(options)
        if problem is None:
            print("1 passed, 0 failed")
            return 0
        print(problem)
        if problem.startswith("a typed Ctrl+C gave"):
            break
    return 1


if __name__ == "__main__":
    sys.exit(main())
