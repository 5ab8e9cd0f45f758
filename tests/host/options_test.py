#!/usr/bin/env python3
"""The usual options of a command-line program, and an executable script.

    options_test.py --program build/native/src/OrvanNT
    options_test.py --program build/win32/src/OrvanNT.exe --wine --wineprefix DIR

-h and /? alone print what --help prints; with anything else on the command
line, or in quotes, they stay code (which fails, as before there were
options). Natively, a script with a "#!" line and the executable bit runs as
a program of its own through env and PATH; under Wine, cmd runs a script by
its double-quoted path, as Windows starts a file that was opened.
"""
import argparse
import os
import shutil
import stat
import subprocess
import sys
import tempfile

# (arguments, exit code, whether standard output is the --help text)
CASES = [
    (["-h"], 0, True),
    (["/?"], 0, True),
    (["-h", "more"], 255, False),
    (["--help", "more"], 255, False),
    (["'-h'"], 255, False),
    (["--HELP"], 255, False),
    (["--version", "more"], 255, False),
]


class Runner:
    def __init__(self, options):
        self.program = os.path.abspath(options.program)
        self.prefix = ["wine"] if options.wine else []
        self.env = dict(os.environ)
        if options.wine:
            self.env.update(WINEPREFIX=options.wineprefix, WINEDEBUG="-all",
                            WINEDLLOVERRIDES="mscoree,mshtml=", WINEARCH="win32")
            self.env.pop("DISPLAY", None)

    def run(self, arguments, **kw):
        run = subprocess.run(self.prefix + [self.program] + arguments, capture_output=True,
                             env=kw.pop("env", self.env), timeout=60, **kw)
        return run.returncode, run.stdout.decode("latin-1").replace("\r\n", "\n")


def executable_script(runner, failures):
    with tempfile.TemporaryDirectory() as directory:
        bin_dir = os.path.join(directory, "bin")
        os.mkdir(bin_dir)
        os.symlink(runner.program, os.path.join(bin_dir, "OrvanNT"))
        script = os.path.join(directory, "tool.vok")
        with open(script, "w") as source:
            source.write('#!/usr/bin/env OrvanNT\nmain(argc, argv)\n{\n'
                         '    printf("%d %s\\n", argc, argv[1]);\n    return 3;\n}\n')
        os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR)
        env = dict(runner.env, PATH=bin_dir + os.pathsep + runner.env.get("PATH", ""))
        run = subprocess.run(["./tool.vok", "arg"], cwd=directory, env=env, capture_output=True,
                             timeout=60)
        if run.returncode != 3 or run.stdout != b"2 arg\n":
            failures.append(f"./tool.vok arg: exit {run.returncode}, output {run.stdout!r}, "
                            f"{run.stderr!r}")


def quoted_path_from_cmd(runner, failures):
    """Under Wine: cmd runs the program on the quoted path of a script in a
    folder with a blank, as the Explorer and shortcuts do."""
    with tempfile.TemporaryDirectory() as directory:
        folder = os.path.join(directory, "my scripts")
        os.mkdir(folder)
        with open(os.path.join(folder, "show.vok"), "w") as source:
            source.write('main(argc, argv) { printf("%d %s\\n", argc, argv[1]); }\n')
        windows = "Z:" + folder.replace("/", "\\") + "\\show.vok"
        program = "Z:" + runner.program.replace("/", "\\")
        with open(os.path.join(directory, "run.bat"), "w") as batch:
            batch.write(f'@"{program}" "{windows}" "two words"\r\n')
        run = subprocess.run(["wine", "cmd.exe", "/c", "run.bat"], cwd=directory, env=runner.env,
                             capture_output=True, timeout=120)
        if run.stdout.replace(b"\r\n", b"\n") != b"2 two words\n":
            failures.append(f"cmd with a quoted path: {run.stdout!r} {run.stderr!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--wineprefix")
    options = parser.parse_args()
    runner = Runner(options)

    failures = []
    code, help_text = runner.run(["--help"])
    if code != 0 or "SYNTAX:" not in help_text or "--version" not in help_text:
        failures.append(f"--help: exit {code}, output {help_text!r}")
    for arguments, expected_code, is_help in CASES:
        code, output = runner.run(arguments)
        if code != expected_code or (output == help_text) != is_help:
            failures.append(f"{arguments}: exit {code} (expected {expected_code}), "
                            f"output {output[:60]!r}")
    if not options.wine and shutil.which("env"):
        executable_script(runner, failures)
    if options.wine:
        quoted_path_from_cmd(runner, failures)

    for failure in failures:
        print("FAIL", failure)
    total = len(CASES) + 2
    print(f"{total - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
