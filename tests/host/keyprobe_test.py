#!/usr/bin/env python3
"""Checks the console host's key reads and screen operations in a terminal,
by driving keyprobe through a pseudo-terminal (pty_keys.py) and, for input
that is not a terminal, through a pipe.

    keyprobe_test.py --program build/native/tests/host/keyprobe
    keyprobe_test.py --program build/win32/tests/host/keyprobe.exe --wine --wineprefix DIR
"""
import argparse
import os
import re
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_keys import run_suite, CTRL_C, ESCAPE, F1, LEFT, PtyProgram  # noqa: E402


def keys_of(text):
    return [int(line.split()[1]) for line in text.splitlines() if line.startswith("key ")]


class Native:
    def __init__(self, program):
        self.program = program

    def start(self, *args, **kw):
        return PtyProgram([self.program, *args], **kw)

    def test_keys_give_console_codes(self):
        with self.start("7") as p:
            p.read_until("ready")
            for key, codes in ((LEFT, [0, 75]), (F1, [0, 59]), (b"a", [97]),
                               (CTRL_C, [3]), (b"\r", [13])):
                p.wait_raw()
                p.type(key)
                for code in codes:
                    p.read_until("key %d\r\n" % code)
            assert p.wait() == 0
            # Ctrl+C at a key read is a key, not a break.
            p.read_until("done break=0 quit=0")
            assert p.restored(), "terminal mode left changed"

    def test_lone_escape_is_a_key_after_a_pause(self):
        with self.start("3") as p:
            p.read_until("ready")
            p.wait_raw()
            p.type(ESCAPE)
            p.read_until("key 27\r\n")
            p.wait_raw()
            p.type(b"\x1b[3~")
            p.read_until("key 0\r\nkey 83\r\n")
            assert p.wait() == 0
            assert p.restored()

    def test_ctrl_c_while_not_reading_requests_a_break(self):
        with self.start("--wait-break", "1") as p:
            p.read_until("ready")
            assert not p.is_raw(), "line mode expected outside a key read"
            p.type(CTRL_C)
            p.read_until("break\r\n")
            p.wait_raw()
            p.type(b"z")
            p.read_until("key 122")
            assert p.wait() == 0
            p.read_until("done break=0 quit=0")

    def test_terminate_during_a_read_quits_and_restores_the_terminal(self):
        with self.start("2") as p:
            p.read_until("ready")
            p.wait_raw()
            p.signal(signal.SIGTERM)
            p.read_until("key -1\r\nkey -1\r\n")
            assert p.wait() == 0
            p.read_until("done break=1 quit=1")
            assert p.restored(), "terminal mode left changed"

    def test_screen_operations_use_the_terminal(self):
        with self.start("--screen", "1", columns=100, rows=30) as p:
            p.read_until("size 100 30")
            p.read_until("\x1b[6n")  # the cursor position request
            p.type(b"q\x1b[5;10R")  # a key typed before the answer stays a key
            p.read_until("cursor 9 4")
            p.read_until("\x1b[3;4H")
            p.read_until("\x1b[2J")
            p.read_until("screen done")
            p.read_until("key 113")
            assert p.wait() == 0
            assert p.restored()

    def test_input_from_a_pipe_is_read_byte_by_byte(self):
        run = subprocess.run([self.program, "--screen", "6"], input=b"a\x1b[Db\x1b",
                             stdout=subprocess.PIPE, timeout=10)
        assert run.returncode == 0
        text = run.stdout.decode("latin-1")
        assert "size 0 0" in text and "cursor 0 0" in text, text
        assert "\x1b" not in text, "screen sequences written to a pipe"
        assert keys_of(text) == [97, 0, 75, 98, 27, -1], text


class Wine:
    """keyprobe.exe on the console that Wine makes of the pseudo-terminal."""

    def __init__(self, program, prefix):
        self.program = program
        # As tests/wine-server.sh runs programs, so that they meet its server.
        self.env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEARCH="win32",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        self.env.pop("DISPLAY", None)

    def start(self, *args, **kw):
        return PtyProgram(["wine", self.program, *args], env=self.env, render=True, **kw)

    def test_keys_give_console_codes(self):
        # A typed Ctrl+C is a control event under Wine even in input mode 0,
        # so the program puts the key into its own console input instead.
        with self.start("--inject-ctrl-c", "6") as p:
            p.read_until("ready", timeout=60)
            # Wine takes the terminal out of line mode at the first console
            # read; what is typed before that is lost.
            p.wait_raw()
            p.read_until("key 3\n")
            for key, codes in ((LEFT, [0, 75]), (F1, [0, 59]), (b"a", [97])):
                p.type(key)
                for code in codes:
                    p.read_until("key %d\n" % code)
            assert p.wait(timeout=60) == 0
            p.read_until("done break=0 quit=0")

    def test_injected_keys_give_console_codes(self):
        # Key events put into the console's own input, as a keyboard makes
        # them: the host reads real console records with their scan codes.
        with self.start("--inject-keys", "6") as p:
            p.read_until("ready", timeout=60)
            for code in (0, 75, 0, 59, 97, 3):
                p.read_until("key %d\n" % code, timeout=60)
            assert p.wait(timeout=60) == 0
            p.read_until("done break=0 quit=0")

    def test_ctrl_c_while_not_reading_requests_a_break(self):
        with self.start("--wait-break", "0") as p:
            p.read_until("ready", timeout=60)
            p.type(CTRL_C)
            p.read_until("break")
            assert p.wait(timeout=60) == 0

    def test_screen_is_the_console_buffer(self):
        with self.start("--screen", "0") as p:
            size = p.read_until(re.compile(rb"size \d+ \d+"), timeout=60)
            assert size != b"size 0 0", size
            p.read_until("screen done")
            assert p.wait(timeout=60) == 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--wineprefix")
    parser.add_argument("--only", help="run only the tests whose names contain this")
    options = parser.parse_args()
    suite = Wine(options.program, options.wineprefix) if options.wine else Native(options.program)
    return run_suite(suite, options.only)


if __name__ == "__main__":
    sys.exit(main())
