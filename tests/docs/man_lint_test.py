#!/usr/bin/env python3
"""Lints the manual pages with mandoc and with man's own warnings.

    tests/docs/man_lint_test.py [man-directory]

Both linters must stay silent: a warning is a page that renders wrongly in
some viewer. A linter that is not installed is reported and skipped; with
neither installed the test fails, since it would check nothing.
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES = ("OrvanNT.1", "OrvanWNT.1")


def main():
    man_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "man")
    failures, checks = [], 0
    linters = []
    if shutil.which("mandoc"):
        linters.append(("mandoc", lambda page: ["mandoc", "-T", "lint", "-W", "warning", page]))
    if shutil.which("man"):
        linters.append(("man", lambda page: ["man", "--warnings", "-l", "-E", "UTF-8", page]))
    if not linters:
        print("neither mandoc nor man is installed")
        return 1
    for page in PAGES:
        path = os.path.join(man_dir, page)
        if not os.path.isfile(path):
            checks += 1
            failures.append(f"{page}: missing")
            continue
        for name, command in linters:
            checks += 1
            env = dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="")
            run = subprocess.run(command(path), capture_output=True, text=True, env=env)
            # mandoc reports on stdout, man's groff warnings come on stderr.
            report = (run.stderr if name == "man" else run.stdout + run.stderr).strip()
            if run.returncode != 0 or report:
                failures.append(f"{page} ({name}, exit {run.returncode}):\n{report}")
            elif name == "man" and "NAME" not in run.stdout:
                failures.append(f"{page} ({name}): rendered without a NAME section")
    for failure in failures:
        print("FAIL", failure)
    print(f"{checks - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
