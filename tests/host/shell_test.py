#!/usr/bin/env python3
"""The interactive shell of OrvanNT at a terminal: prompts, the line editor's
keys, a line that wraps, history, and commands that run .VOK scripts; and
the same session read from a pipe.

    shell_test.py --program build/native/src/OrvanNT
    shell_test.py --probe build/win32/tests/host/shellprobe.exe --wineprefix DIR \\
                  --program build/win32/src/OrvanNT.exe

Under Wine the keys are put into the console's own input by shellprobe,
which then runs the shell as OrvanNT does (typed keys reach Wine's console
too unreliably for a test).

The harness answers the console host's cursor position query (ESC [6n) as a
terminal would, with the cursor at row 5, column 15, so that the editor's
cursor moves can be checked.
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_keys import rendered, run_suite, DOWN, LEFT, UP, PtyProgram  # noqa: E402

DELETE = b"\x1b[3~"
BACKSPACE = b"\x7f"
HOME = b"\x1b[H"
END = b"\x1b[F"

FOLDER = tempfile.mkdtemp(prefix="shell_test_")
with open(os.path.join(FOLDER, "hello.vok"), "w") as source:
    source.write('main(argc, argv) { printf("hello ran with %d, last %s\\n", argc, '
                 'argv[argc - 1]); }\n')


class Terminal(PtyProgram):
    """A pty whose far end answers cursor position queries."""

    def _read_some(self, timeout):
        got = super()._read_some(timeout)
        while b"\x1b[6n" in self.output[self._answered:]:
            self._answered = self.output.index(b"\x1b[6n", self._answered) + 4
            self.type(b"\x1b[5;15R")
        return got

    _answered = 0


class Native:
    def __init__(self, program):
        self.program = os.path.abspath(program)

    def start(self, prompt=None, **kw):
        env = dict(os.environ)
        env.pop("PROMPT", None)
        if prompt is not None:
            env["PROMPT"] = prompt
        return Terminal([self.program], cwd=FOLDER, env=env, **kw)

    def prompt(self, p, text=None):
        p.read_until(text if text is not None else "[Orvan  %s]: " % FOLDER)
        # The editor asks where the cursor is, in raw mode, and then waits
        # for a key, in raw mode again; keys typed in the moment between
        # would meet the terminal's line mode.
        p.read_until("\x1b[6n")
        time.sleep(0.2)
        p.wait_raw()

    def keys(self, p, *keys):
        for key in keys:
            p.wait_raw()
            p.type(key)

    def test_default_prompt_and_exit_in_lower_case(self):
        with self.start() as p:
            p.read_until("OrvanNT: Vok interpreter version")
            self.prompt(p)
            self.keys(p, b"exit\r")
            assert p.wait() == 0

    def test_prompt_codes(self):
        with self.start(prompt="$p$g $$ $x$") as p:
            self.prompt(p, "%s> $ x" % FOLDER)
            self.keys(p, b"EXIT\r")
            assert p.wait() == 0

    def test_typed_command_runs_a_script_of_the_current_directory(self):
        with self.start() as p:
            self.prompt(p)
            self.keys(p, b"hello a b\r")
            p.read_until("hello ran with 3, last b")
            self.prompt(p)
            self.keys(p, b"exit\r")
            assert p.wait() == 0

    def test_line_feed_ends_the_line(self):
        # What an Enter typed ahead during a run becomes in the terminal's
        # line mode, and what Ctrl+J types.
        with self.start() as p:
            self.prompt(p)
            self.keys(p, b"hello a b\n")
            p.read_until("hello ran with 3, last b")
            self.prompt(p)
            self.keys(p, b"exit\n")
            assert p.wait() == 0

    def test_insert_in_the_middle_delete_at_end_backspace_at_start(self):
        with self.start() as p:
            self.prompt(p)
            # Backspace at 0 and Delete at the end do nothing; "l" goes in
            # before the "o"; Home and End move to the ends.
            self.keys(p, BACKSPACE, b"helo", DELETE, LEFT, b"l", HOME, DELETE, b"h",
                      END, b" x\r")
            p.read_until("hello ran with 2, last x")
            self.prompt(p)
            self.keys(p, b"exit\r")
            assert p.wait() == 0

    def test_long_line_wraps_and_the_cursor_follows(self):
        # Start at column 14 of row 4 (0-based) on a screen 20 wide.
        with self.start(columns=20, rows=10) as p:
            self.prompt(p)
            self.keys(p, b"0123456789")
            # 14 + 10 = 24: the cursor is on the next row, column 4.
            p.read_until("\x1b[6;5H")
            self.keys(p, LEFT * 5)
            # Position 5: back on the start row, column 19.
            p.read_until("\x1b[5;20H")
            self.keys(p, b"\r")
            self.prompt(p)
            self.keys(p, b"exit\r")
            assert p.wait() == 0

    def test_history_with_up_and_down(self):
        with self.start() as p:
            self.prompt(p)
            self.keys(p, b"hello one\r")
            p.read_until("hello ran with 2, last one")
            self.prompt(p)
            self.keys(p, b"hello two\r")
            p.read_until("hello ran with 2, last two")
            self.prompt(p)
            # Up twice is the older line; Down passes the newest back to
            # the unfinished line, kept as it was.
            self.keys(p, b"hello three", UP, UP, DOWN, DOWN, b"x\r")
            p.read_until("hello ran with 2, last threex")
            self.prompt(p)
            self.keys(p, UP, UP, b"\r")
            p.read_until("hello ran with 2, last two")
            self.prompt(p)
            self.keys(p, b"exit\r")
            assert p.wait() == 0

    def test_break_while_editing_abandons_the_line(self):
        with self.start() as p:
            self.prompt(p)
            self.keys(p, b"hel")
            p.read_until("l")
            p.signal(signal.SIGINT)
            time.sleep(0.3)  # the signal is taken before the next key arrives
            # The break is seen when the next key comes; that key goes with
            # the abandoned line, and a new prompt follows.
            self.keys(p, b"q")
            self.prompt(p)
            self.keys(p, b"hello x\r")
            p.read_until("hello ran with 2, last x")
            self.prompt(p)
            self.keys(p, b"exit\r")
            assert p.wait() == 0

    def test_piped_session(self):
        result = subprocess.run([self.program], cwd=FOLDER, input=b"hello\n\nexit\n",
                                capture_output=True, timeout=30)
        out = result.stdout.decode("latin-1")
        assert result.returncode == 0, result
        assert out.count("[Orvan  %s]: " % FOLDER) == 3, out
        assert "hello ran with 1" in out, out
        result = subprocess.run([self.program], cwd=FOLDER, input=b"hello\n",
                                capture_output=True, timeout=30)
        assert result.returncode == 0 and "hello ran" in result.stdout.decode(), result


class Wine:
    def __init__(self, probe, prefix, program):
        self.probe = os.path.abspath(probe)
        self.program = os.path.abspath(program)
        self.env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", WINEARCH="win32")
        self.env.pop("DISPLAY", None)
        self.env.pop("PROMPT", None)
        self.folder = "Z:" + FOLDER.replace("/", "\\")

    def session(self, keys, prompt=None):
        """Runs the shell on the keys; its exit code and rendered output."""
        env = dict(self.env)
        if prompt is not None:
            env["PROMPT"] = prompt
        with PtyProgram(["wine", self.probe, keys], cwd=FOLDER, env=env, render=True) as p:
            code = p.wait(timeout=60)
            return code, rendered(p.output).decode("latin-1")

    def test_default_prompt_and_exit_in_lower_case(self):
        code, out = self.session("exit{CR}")
        assert code == 0 and "[Orvan  %s]: exit" % self.folder in out, out

    def test_prompt_codes(self):
        code, out = self.session("EXIT{CR}", prompt="$p$g $$ $x$")
        assert code == 0 and "%s> $ x" % self.folder in out, out

    def test_typed_command_runs_a_script_of_the_current_directory(self):
        code, out = self.session("hello a b{CR}exit{CR}")
        assert code == 0 and "hello ran with 3, last b" in out, out

    def test_insert_in_the_middle_delete_at_end_backspace_at_start(self):
        code, out = self.session("{BS}helo{DEL}{LEFT}l{HOME}{DEL}h{END} x{CR}exit{CR}")
        assert code == 0 and "hello ran with 2, last x" in out, out

    def test_long_line_wraps_and_editing_crosses_the_wrap(self):
        # 90 characters after the prompt wrap on the 80 columns of the
        # console; 45 steps left cross the wrap back.
        code, out = self.session("hello " + "y" * 90 + "{LEFT}" * 45 + "z{CR}exit{CR}")
        # The console wraps the script's long output line too.
        joined = out.replace("\n", "")
        assert code == 0 and "last %s[Orvan" % ("y" * 45 + "z" + "y" * 45) in joined, out

    def test_piped_session(self):
        # Without a console the Windows build reads lines from its input too.
        result = subprocess.run(["wine", self.program], cwd=FOLDER, input=b"hello\nexit\n",
                                env=self.env, capture_output=True, timeout=60)
        out = result.stdout.decode("latin-1").replace("\r\n", "\n")
        assert result.returncode == 0 and out.count("[Orvan  %s]: " % self.folder) == 2, out
        assert "hello ran with 1" in out, out

    def test_history_with_up_and_down(self):
        code, out = self.session("hello one{CR}hello two{CR}hello three{UP}{UP}{DOWN}{DOWN}x{CR}"
                                 "{UP}{UP}{CR}exit{CR}")
        runs = re.findall(r"hello ran with 2, last (\w+)", out)
        assert code == 0 and runs == ["one", "two", "threex", "two"], out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program")
    parser.add_argument("--probe")
    parser.add_argument("--wineprefix")
    options = parser.parse_args()
    if options.probe:
        return run_suite(Wine(options.probe, options.wineprefix, options.program))
    return run_suite(Native(options.program))


if __name__ == "__main__":
    sys.exit(main())
