#!/usr/bin/env python3
"""Highlights Vok sources with Vim and the syntax file in editors/vim.

    tests/docs/vim_syntax_test.py

Vim runs in batch mode with no user configuration, detects the file type
through editors/vim/ftdetect and reports the syntax group under chosen
tokens of fixtures/highlight.vok (see highlight_cases.py). The examples and
the fixture must also load without a Vim error. Without a Vim that has
syntax support the test is skipped.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
from highlight_cases import CASES, column_of  # noqa: E402

FIXTURE = os.path.join(HERE, "fixtures", "highlight.vok")


def vim_report(path, positions, out):
    """A Vim script that writes the file type, then one group name a line."""
    lines = [
        "set nocompatible",
        f"set runtimepath^={ROOT}/editors/vim",
        "filetype on",
        "syntax on",
        f"edit {path}",
        "let s:out = [&filetype]",
    ]
    for line, column in positions:
        lines.append(f"call add(s:out, synIDattr(synID({line}, {column}, 1), 'name'))")
    lines += [f"call writefile(s:out, '{out}')", "qall!"]
    return "\n".join(lines) + "\n"


def run_vim(path, positions, workdir):
    script = os.path.join(workdir, "report.vim")
    out = os.path.join(workdir, "report.txt")
    if os.path.exists(out):
        os.remove(out)
    with open(script, "w") as handle:
        handle.write(vim_report(path, positions, out))
    run = subprocess.run(["vim", "-Nu", "NONE", "-i", "NONE", "-es", "-S", script],
                         capture_output=True, text=True, timeout=60)
    if not os.path.exists(out):
        raise RuntimeError(f"vim wrote no report (exit {run.returncode}): {run.stdout}{run.stderr}")
    with open(out) as handle:
        report = handle.read().split("\n")
    # -es prints errors (E-numbers) on standard output.
    return report, (run.stdout + run.stderr).strip()


def main():
    if not shutil.which("vim"):
        print("skipped: vim is not installed")
        return 0
    features = subprocess.run(["vim", "--version"], capture_output=True, text=True).stdout
    if "+syntax" not in features:
        print("skipped: this vim has no syntax support")
        return 0

    failures, passed = [], 0
    with open(FIXTURE, encoding="latin-1") as handle:
        fixture_lines = handle.read().split("\n")
    positions = [(line, column_of(fixture_lines, line, token, n)) for line, token, n, _, _ in CASES]
    with tempfile.TemporaryDirectory() as workdir:
        report, messages = run_vim(FIXTURE, positions, workdir)
        if report[0] != "vok":
            failures.append(f"file type of {FIXTURE} is {report[0]!r}, not 'vok'")
        if messages:
            failures.append(f"vim reported: {messages}")
        for (line, token, n, group, _), found in zip(CASES, report[1:]):
            if group == found:
                passed += 1
            else:
                failures.append(f"line {line} {token!r}: group {found!r}, expected {group!r}")

        # Every example is detected and loads cleanly; its first printf is a builtin.
        for example in sorted(glob.glob(os.path.join(ROOT, "examples", "*.vok"))):
            with open(example, encoding="latin-1") as handle:
                lines = handle.read().split("\n")
            where = [(number, line.index("printf") + 1) for number, line in enumerate(lines, 1)
                     if "printf(" in line][:1]
            report, messages = run_vim(example, where, workdir)
            name = os.path.relpath(example, ROOT)
            if report[0] != "vok" or messages or (where and report[1] != "vokBuiltin"):
                failures.append(f"{name}: file type {report[0]!r}, groups {report[1:2]}, {messages!r}")
            else:
                passed += 1

    for failure in failures:
        print("FAIL", failure)
    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
