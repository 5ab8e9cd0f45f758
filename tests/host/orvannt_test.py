#!/usr/bin/env python3
"""Drives OrvanNT itself in a pseudo-terminal: keys typed at getch, Ctrl+C
during getch and during a busy loop, and the terminal's size.

    orvannt_test.py --program build/native/src/OrvanNT
    orvannt_test.py --program build/win32/src/OrvanNT.exe --wine --wineprefix DIR
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_keys import run_suite, CTRL_C, F1, LEFT, PtyProgram  # noqa: E402

KEYS_SCRIPT = ('printf("ready\\n"); '
               'for (i = 0; i < 6; i++) printf("key %d\\n", getch()); '
               'printf("done\\n");')
LOOP_SCRIPT = 'printf("looping\\n"); while (1) ;'
# A loop whose rounds are plain statements and an if, which the loops run
# without the general statement loop: the break still ends it.
PLAIN_LOOP_SCRIPT = ('main() { printf("looping\\n"); n = 0; '
                     'while (n >= 0) { n++; if (!(n & 1)) n &= 1023; k = n; } }')
SIZE_SCRIPT = 's = ScreenSize(); printf("size %d %d\\n", s.col, s.row);'
# Keys typed while the script is busy are read later without having been
# shown; a line read shows what is typed for it.
TYPE_AHEAD_SCRIPT = ('printf("busy\\n"); for (i = 0; i < 2000000; i++) ; '
                     'printf("key %d\\n", getch()); printf("line [%s]\\n", gets()); '
                     'printf("done\\n");')


# The scripts go into files: a command line holding double quotes would reach
# a Windows program with the quotes escaped.
SCRIPTS = tempfile.mkdtemp(prefix="orvannt_test_")


def script_file(code):
    name = "script%d.vok" % (abs(hash(code)) % 100000)
    with open(os.path.join(SCRIPTS, name), "w") as source:
        source.write(code + "\n")
    return name


class Native:
    def __init__(self, program):
        self.program = os.path.abspath(program)

    def start(self, code, **kw):
        return PtyProgram([self.program, script_file(code)], cwd=SCRIPTS, **kw)

    def test_getch_gives_console_codes(self):
        with self.start(KEYS_SCRIPT) as p:
            p.read_until("ready")
            for key, codes in ((LEFT, [0, 75]), (F1, [0, 59]), (CTRL_C, [3]), (b"\r", [13])):
                p.wait_raw()
                p.type(key)
                for code in codes:
                    p.read_until("key %d\r\n" % code)
            p.read_until("done")
            assert p.wait() == 0
            assert p.restored(), "terminal mode left changed"

    def test_ctrl_c_ends_a_busy_loop_with_exit_code_0(self):
        with self.start(LOOP_SCRIPT) as p:
            p.read_until("looping")
            p.type(CTRL_C)
            assert p.wait() == 0

    def test_ctrl_c_ends_a_loop_of_plain_statements(self):
        with self.start(PLAIN_LOOP_SCRIPT) as p:
            p.read_until("looping")
            p.type(CTRL_C)
            assert p.wait() == 0

    def test_screen_size_is_the_terminal(self):
        with self.start(SIZE_SCRIPT, columns=90, rows=30) as p:
            p.read_until("size 90 30")
            assert p.wait() == 0

    def test_keys_typed_ahead_are_not_echoed(self):
        with self.start(TYPE_AHEAD_SCRIPT) as p:
            p.read_until("busy\r\n")
            p.type(b"q")
            p.read_until("key 113\r\n", timeout=30)
            assert b"q" not in p.output[:p.output.index(b"key 113")], p.output
            p.type(b"typed\r")
            p.read_until("typed")  # echoed as the line is read
            p.read_until("line [typed]")
            p.read_until("done")
            assert p.wait() == 0
            assert p.restored(), "terminal mode left changed"

    def test_terminal_mode_is_restored_after_a_quit_signal(self):
        with self.start(LOOP_SCRIPT) as p:
            p.read_until("looping")
            p.signal(signal.SIGTERM)
            p.wait()
            assert p.restored(), "terminal mode left changed"


class Wine(Native):
    def __init__(self, program, prefix):
        super().__init__(program)
        self.env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", WINEARCH="win32")
        self.env.pop("DISPLAY", None)

    def start(self, code, **kw):
        return PtyProgram(["wine", self.program, script_file(code)], cwd=SCRIPTS, env=self.env,
                          render=True, **kw)

    # Keys typed into the terminal reach Wine's console too unreliably for
    # a test (see tests/host/CMakeLists.txt); the break and the size do.
    test_getch_gives_console_codes = None
    # Echo and terminal modes are the Linux terminal's; Wine's console draws
    # the pty itself.
    test_keys_typed_ahead_are_not_echoed = None
    test_terminal_mode_is_restored_after_a_quit_signal = None

    def test_ctrl_c_ends_a_busy_loop_with_exit_code_0(self):
        with self.start(LOOP_SCRIPT) as p:
            p.read_until("looping", timeout=60)
            p.type(CTRL_C)
            assert p.wait(timeout=60) == 0

    def test_screen_size_is_the_terminal(self):
        with self.start(SIZE_SCRIPT) as p:
            found = p.read_until(re.compile(rb"size \d+ \d+"), timeout=60)
            assert found != b"size 0 0", found
            assert p.wait(timeout=60) == 0

    def test_program_path_with_a_blank(self):
        # As a file association or a shortcut starts it: the program's path
        # quoted on the command line, with a blank in it.
        folder = os.path.join(SCRIPTS, "Program Files", "orv")
        os.makedirs(folder, exist_ok=True)
        program = os.path.join(folder, "OrvanNT.exe")
        shutil.copy(self.program, program)
        name = script_file('main(argc, argv) { printf("args %d %s %s\\n", argc, argv[1], argv[2]); }')
        run = subprocess.run(["wine", program, name, "a", "b"], cwd=SCRIPTS, env=self.env,
                             capture_output=True, timeout=120)
        assert run.returncode == 0, run.stderr
        assert b"args 3 a b" in run.stdout, run.stdout
        banner = subprocess.run(["wine", program], cwd=SCRIPTS, env=self.env,
                                capture_output=True, timeout=120)
        assert banner.returncode == 0 and b"OrvanNT" in banner.stdout, banner.stdout + banner.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--wineprefix")
    options = parser.parse_args()
    suite = Wine(options.program, options.wineprefix) if options.wine else Native(options.program)
    return run_suite(suite)


if __name__ == "__main__":
    sys.exit(main())
