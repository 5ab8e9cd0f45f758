#!/usr/bin/env python3
"""Runs every example of the user guide and the reference with the real
OrvanNT.

    tests/docs/guide_examples_test.py [--program PATH] [page.md ...]

The examples are the fenced blocks of docs/guide/*.md and docs/reference/*.md:

    ```vok file=NAME args="a b" exit=N
    code
    ```
        The code is saved as NAME (default example.vok) and run as
        "OrvanNT NAME a b"; the exit code must be N (default 0). When the
        next block is an ```output block, what the program shows must be
        exactly its text. With the word "save" the file is only saved, for
        the console blocks after it; with "norun" the block is a fragment
        that is not run (kept for what cannot run on Linux).

    ```console
    $ command
    expected output
    ```
        Each "$ " line is run by bash; the lines up to the next command are
        what it shows. OrvanNT is found on the PATH.

Each page runs in a fresh directory that holds a copy of examples/, so that
files saved by one block are there for the next. The commands run on a
pseudo-terminal, so standard output and standard error come in the order a
user sees them; carriage returns and bells are not compared, and the page's
directory is shown as /home/you (it is also HOME). The program is
the one tools/quickstart builds, unless --program names another.
"""
import argparse
import glob
import os
import pty
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
PAGES = [os.path.join(ROOT, "docs", "guide"), os.path.join(ROOT, "docs", "reference")]
FENCE = re.compile(r"^```(\S*)(.*)$")
TIMEOUT = 20
SHOWN_HOME = "/home/you"


def quickstart_program():
    with open(os.path.join(ROOT, "tools", "quickstart")) as script:
        found = re.search(r"(build/\S*/OrvanNT)\b", script.read())
    return os.path.join(ROOT, found.group(1)) if found else None


def blocks(path):
    """(line number, language, attributes, text) of each fenced block."""
    with open(path, encoding="utf-8") as page:
        lines = page.read().split("\n")
    result, index = [], 0
    while index < len(lines):
        fence = FENCE.match(lines[index])
        if not fence:
            index += 1
            continue
        start, body = index + 1, []
        index += 1
        while index < len(lines) and lines[index] != "```":
            body.append(lines[index])
            index += 1
        index += 1
        result.append((start, fence.group(1), fence.group(2).strip(), "\n".join(body) + "\n"))
    return result


def attributes(text):
    words = {}
    for word in shlex.split(text):
        key, _, value = word.partition("=")
        words[key] = value
    return words


def run_on_terminal(command, directory, env):
    """Runs a bash command on a pseudo-terminal; its exit code and output."""
    master, slave = pty.openpty()
    process = subprocess.Popen(["bash", "-c", command], cwd=directory, env=env, stdin=slave,
                               stdout=slave, stderr=slave, start_new_session=True)
    os.close(slave)
    output, deadline = b"", time.monotonic() + TIMEOUT
    while True:
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            os.close(master)
            return None, output.decode("latin-1")
        ready, _, _ = select.select([master], [], [], remaining)
        if not ready:
            continue
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: every writer has closed the terminal
            chunk = b""
        if not chunk:
            break
        output += chunk
    os.close(master)
    code = process.wait()
    shown = output.decode("latin-1").replace("\r", "").replace("\a", "")
    return code, shown.replace(os.path.realpath(directory), SHOWN_HOME).replace(directory, SHOWN_HOME)


def check_page(page, program):
    failures, passed, skipped = [], 0, 0
    name = os.path.relpath(page, ROOT)
    with tempfile.TemporaryDirectory() as directory:
        shutil.copytree(os.path.join(ROOT, "examples"), os.path.join(directory, "examples"))
        bin_dir = os.path.join(directory, ".bin")
        os.mkdir(bin_dir)
        os.symlink(program, os.path.join(bin_dir, "OrvanNT"))
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""), HOME=directory,
                   LC_ALL="C")
        for key in ("VOKPATH", "ORVAN_ESET"):
            env.pop(key, None)
        found = blocks(page)
        for position, (line, language, words, text) in enumerate(found):
            where = f"{name}:{line}"
            if language == "vok":
                options = attributes(words)
                if "norun" in options:
                    skipped += 1
                    continue
                file_name = options.get("file") or "example.vok"
                with open(os.path.join(directory, file_name), "w", encoding="latin-1") as out:
                    out.write(text)
                if "save" in options:
                    continue
                command = "OrvanNT " + shlex.quote(file_name)
                if options.get("args"):
                    command += " " + options["args"]
                code, shown = run_on_terminal(command, directory, env)
                expected_code = int(options.get("exit", "0"))
                following = found[position + 1] if position + 1 < len(found) else None
                if following and following[1] == "output":
                    expected = following[3]
                else:
                    expected = None
                problems = []
                if code != expected_code:
                    problems.append(f"exit code {code}, expected {expected_code}")
                if expected is not None and shown != expected:
                    problems.append(f"shows:\n{shown}--- expected:\n{expected}---")
                if problems:
                    failures.append(f"{where}: {command}: " + "; ".join(problems))
                else:
                    passed += 1
            elif language == "console":
                commands, current = [], None
                for text_line in text.split("\n")[:-1]:
                    if text_line.startswith("$ "):
                        current = [text_line[2:], []]
                        commands.append(current)
                    elif current:
                        current[1].append(text_line)
                    elif text_line.strip():
                        failures.append(f"{where}: output before the first command")
                for command, lines in commands:
                    expected = "".join(out + "\n" for out in lines)
                    code, shown = run_on_terminal(command, directory, env)
                    if code is None:
                        failures.append(f"{where}: {command}: no end within {TIMEOUT} s")
                    elif shown != expected:
                        failures.append(f"{where}: {command}: shows:\n{shown}--- expected:\n"
                                        f"{expected}---")
                    else:
                        passed += 1
    return failures, passed, skipped


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=None)
    parser.add_argument("pages", nargs="*")
    options = parser.parse_args()
    program = os.path.abspath(options.program) if options.program else quickstart_program()
    if not program or not os.access(program, os.X_OK):
        print(f"FAIL no OrvanNT at {program}: build it first (tools/quickstart)")
        print("0 passed, 1 failed")
        return 1
    pages = options.pages or [page for folder in PAGES
                              for page in sorted(glob.glob(os.path.join(folder, "*.md")))]
    failures, passed, skipped = [], 0, 0
    for page in pages:
        page_failures, page_passed, page_skipped = check_page(os.path.abspath(page), program)
        failures += page_failures
        passed += page_passed
        skipped += page_skipped
    for failure in failures:
        print("FAIL", failure)
    print(f"{passed} passed, {len(failures)} failed, {skipped} skipped")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
