#!/usr/bin/env python3
"""Runs a program in a pseudo-terminal, as a person at a terminal would.

    program = PtyProgram(["build/native/tests/host/keyprobe", "3"])
    program.read_until("ready")
    program.wait_raw()                # the program is waiting for a key
    program.type(LEFT)
    program.read_until("key 75")
    code = program.wait()             # the exit code

The harness keeps its own end of the terminal open, so the terminal's mode
can be read at any time, also after the program ended (`mode()`). Every wait
has a timeout and ends the program when it runs out.
"""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import time
import traceback

# What a terminal sends for some keys.
LEFT = b"\x1b[D"
RIGHT = b"\x1b[C"
UP = b"\x1b[A"
DOWN = b"\x1b[B"
F1 = b"\x1bOP"
CTRL_C = b"\x03"
ESCAPE = b"\x1b"


class Timeout(Exception):
    pass


_SEQUENCE = re.compile(rb"\x1b\[[?0-9;]*([A-Za-z@])|\x1b[()][0-9A-Za-z]|\x1b[=>78]|\x1b\][^\x07]*\x07")


def rendered(output):
    """What a console that draws through the terminal (Wine's) means by
    [output]: cursor-forward moves become blanks, other control sequences and
    carriage returns go."""
    def replace(found):
        if found.group(1) == b"C":
            count = found.group(0)[2:-1]
            return b" " * (int(count) if count.isdigit() else 1)
        return b""
    return _SEQUENCE.sub(replace, output).replace(b"\r", b"")


class PtyProgram:
    def __init__(self, argv, columns=80, rows=24, env=None, cwd=None, render=False):
        """[render]: match read_until against rendered() output, for a program
        whose text reaches the terminal through a console that redraws it."""
        self.render = render
        self.master, self.slave = pty.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.initial_mode = termios.tcgetattr(self.slave)
        self.output = b""
        self._seen = 0

        def controlling_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(
            argv, stdin=self.slave, stdout=self.slave, stderr=self.slave, env=env, cwd=cwd,
            start_new_session=True, preexec_fn=controlling_terminal, close_fds=True)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _read_some(self, timeout):
        ready, _, _ = select.select([self.master], [], [], max(timeout, 0))
        if not ready:
            return False
        try:
            data = os.read(self.master, 4096)
        except OSError:
            return False
        self.output += data
        return bool(data)

    def read_until(self, pattern, timeout=10.0):
        """Reads until `pattern` (bytes, text or a compiled bytes regex) shows up
        after what earlier calls matched; returns the match's text."""
        if isinstance(pattern, str):
            pattern = pattern.encode("latin-1")
        if isinstance(pattern, bytes):
            pattern = re.compile(re.escape(pattern))
        deadline = time.monotonic() + timeout
        while True:
            text = rendered(self.output) if self.render else self.output
            found = pattern.search(text, self._seen)
            if found:
                self._seen = found.end()
                return found.group(0)
            left = deadline - time.monotonic()
            if left <= 0:
                raise Timeout("no %r in %r" % (pattern.pattern, text[self._seen:]))
            self._read_some(min(left, 0.05))

    def type(self, data):
        os.write(self.master, data)

    def mode(self):
        """The terminal's mode now: [iflag, oflag, cflag, lflag, ispeed, ospeed, cc]."""
        return termios.tcgetattr(self.slave)

    def is_raw(self):
        return not (self.mode()[3] & termios.ICANON)

    def wait_raw(self, timeout=10.0):
        """Waits until the program has put the terminal out of line mode, which
        the console host does only while a key read waits."""
        deadline = time.monotonic() + timeout
        while not self.is_raw():
            if time.monotonic() > deadline:
                raise Timeout("the terminal never left line mode")
            self._read_some(0.01)

    def signal(self, number=signal.SIGTERM):
        self.process.send_signal(number)

    def wait(self, timeout=10.0):
        """Waits for the program to end, reading its output; returns the exit
        code (negative for a signal)."""
        deadline = time.monotonic() + timeout
        while self.process.poll() is None:
            if time.monotonic() > deadline:
                self.process.kill()
                self.process.wait()
                raise Timeout("the program did not end")
            self._read_some(0.02)
        while self._read_some(0.05):
            pass
        return self.process.returncode

    def restored(self):
        """Whether the terminal's mode is the one the program started with
        (flags and control characters)."""
        now = self.mode()
        return now[0:4] == self.initial_mode[0:4] and now[6] == self.initial_mode[6]


def run_suite(suite, only=None):
    """Runs every test_ method of [suite] (those whose name contains [only]),
    printing one line each and the closing count; returns the exit code."""
    passed = failed = 0
    for name in sorted(n for n in dir(suite) if n.startswith("test_")):
        test = getattr(suite, name)
        if test is None or (only and only not in name):
            continue
        try:
            test()
            passed += 1
            print("ok", name)
        except Exception:
            failed += 1
            print("FAILED", name)
            traceback.print_exc(file=sys.stdout)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0
