#!/usr/bin/env python3
"""Runs one golden script with an OrvanNT binary and checks what it did.

The expectations are the script's leading comment lines, "// key: value":

    // exit: 255            expected exit code (default 0)
    // args: a "b c"        arguments after the script's own name
    // cmd: x = 3 */ 2      run this command text instead of the script file
    // out: Hello           one line of expected standard output (in order);
                            without any, standard output must be empty
    // out-raw: text        expected standard output without a final line end
    // err: 1002:           text that standard error must contain
    // err-lacks: Error near  text that standard error must not contain
    // in: line             one line of standard input
    // only: native         run only natively (or: windows)
    // cwd: fixtures        run in this directory, relative to the script's
    // env: NAME=value      set an environment variable for the run

Files under a folder named "fixtures" are data for the scripts, not tests.

In values, {script} and {dir} stand for the script's full path and its
directory as the program sees them (a Z: path with backslashes under Wine),
{library-dir} for the directory of the test library, and {version} for the
version the banner shows (from the top CMakeLists.txt). The script runs in its
own directory. A first line that starts with "#!" is the script's own, before
its header.

With --library, the environment variable ORVAN_TEST_LIBRARY holds the path
of the library that the DynamicLink scripts call, as the program sees it.
"""
import argparse
import os
import re
import shlex
import subprocess
import sys


def parse_header(path):
    keys = []
    with open(path, encoding="latin-1") as source:
        for number, line in enumerate(source):
            line = line.rstrip("\r\n")
            if number == 0 and line.startswith("#!"):
                continue
            if not line.startswith("//"):
                break
            # Only the blank after the colon goes: trailing blanks are part of
            # an expected line.
            key, sep, value = line[2:].partition(":")
            if sep and key.strip() in {"exit", "args", "cmd", "out", "out-raw", "err", "err-lacks",
                                                    "in", "only", "cwd", "env"}:
                keys.append((key.strip(), value[1:] if value.startswith(" ") else value))
    return keys


def banner_version():
    """major.minor.patch as the banner prints it (the minor in two digits)."""
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "CMakeLists.txt")
    with open(top) as cmake:
        found = re.search(r"project\(\s*\w+\s+VERSION\s+(\d+)\.(\d+)\.(\d+)", cmake.read())
    return f"{found.group(1)}.{int(found.group(2)):02d}.{found.group(3)}" if found else "?"


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--wineprefix")
    parser.add_argument("--library")
    parser.add_argument("script")
    options = parser.parse_args()

    script = os.path.abspath(options.script)
    directory = os.path.dirname(script)
    header = parse_header(script)
    platform = "windows" if options.wine else "native"
    for key, value in header:
        if key == "only" and value.strip() != platform:
            print(f"skipped: only for {value.strip()}")
            return 0

    for key, value in header:
        if key == "cwd":
            directory = os.path.join(directory, value.strip())
    shown_script = windows_path(script) if options.wine else script
    shown_dir = windows_path(directory) if options.wine else directory
    library = os.path.abspath(options.library) if options.library else ""
    library_dir = os.path.dirname(library)
    if options.wine and library:
        library, library_dir = windows_path(library), windows_path(library_dir)

    def expand(text):
        return (text.replace("{script}", shown_script).replace("{dir}", shown_dir)
                .replace("{library-dir}", library_dir)
                .replace("{version}", banner_version()))

    expected_exit = 0
    arguments = [os.path.basename(script)]
    stdout_lines, stdout_raw, stderr_parts, stderr_absent, stdin_lines = [], None, [], [], []
    for key, value in header:
        value = expand(value)
        if key == "exit":
            expected_exit = int(value)
        elif key == "args":
            arguments = [os.path.basename(script)] + shlex.split(value)
        elif key == "cmd":
            arguments = shlex.split(value)
        elif key == "out":
            stdout_lines.append(value)
        elif key == "out-raw":
            stdout_raw = value
        elif key == "err":
            stderr_parts.append(value)
        elif key == "err-lacks":
            stderr_absent.append(value)
        elif key == "in":
            stdin_lines.append(value)
    expected_stdout = "".join(line + "\n" for line in stdout_lines)
    if stdout_raw is not None:
        expected_stdout += stdout_raw

    command = [options.program] + arguments
    environment = dict(os.environ)
    if options.wine:
        command = ["wine"] + command
        environment.update(WINEPREFIX=options.wineprefix, WINEDEBUG="-all",
                           WINEDLLOVERRIDES="mscoree,mshtml=", WINEARCH="win32")
        environment.pop("DISPLAY", None)
    if library:
        environment["ORVAN_TEST_LIBRARY"] = library
    for key, value in header:
        if key == "env":
            name, _, text = expand(value).partition("=")
            environment[name.strip()] = text
    stdin_text = "".join(line + "\n" for line in stdin_lines).encode("latin-1")
    try:
        result = subprocess.run(command, cwd=directory, input=stdin_text, capture_output=True,
                                env=environment, timeout=60)
    except subprocess.TimeoutExpired:
        print(f"FAIL {options.script}: timed out")
        return 1

    stdout = result.stdout.decode("latin-1")
    stderr = result.stderr.decode("latin-1")
    if options.wine:
        stdout = stdout.replace("\r\n", "\n")
    failures = []
    if result.returncode != expected_exit:
        failures.append(f"exit code {result.returncode}, expected {expected_exit}")
    if stdout != expected_stdout:
        got, want = stdout.split("\n"), expected_stdout.split("\n")
        for number in range(max(len(got), len(want))):
            g = got[number] if number < len(got) else "<end of output>"
            w = want[number] if number < len(want) else "<end of output>"
            if g != w:
                failures.append(f"standard output line {number + 1}: got {g!r}, expected {w!r}")
                break
    readable_stderr = stderr.replace("\r", "").replace("\a", "")
    for part in stderr_parts:
        if part not in readable_stderr:
            failures.append(f"standard error lacks {part!r}")
    for part in stderr_absent:
        if part in readable_stderr:
            failures.append(f"standard error should not contain {part!r}")
    if failures:
        print(f"FAIL {options.script}")
        for failure in failures:
            print("  " + failure)
        print("--- standard error ---")
        print(readable_stderr)
        return 1
    print(f"ok {options.script}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
