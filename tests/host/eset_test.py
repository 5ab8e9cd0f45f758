#!/usr/bin/env python3
"""The environment update file, applied by the command processor: OrvanNT.exe
runs a script with ORVAN_ESET naming a file; cmd under Wine then runs that
file and shows the variables, which must be what the script left.

    eset_test.py --program build/win32/src/OrvanNT.exe --wineprefix DIR
"""
import argparse
import os
import subprocess
import sys
import tempfile

SCRIPT = """
main()
{
    ORVAN_KEEP = "changed";
    ORVAN_NEW = 42;
    undefine(ORVAN_DROP);
    POINT_ORVAN.X = 1;
    ORVAN_OPS = "a & echo INJECTED | more > x";
    ORVAN_QUOTES = "say \\"hi & bye\\" (now) ^";
    ORVAN_PERCENT = "100% of %PATH%";
}
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--wineprefix", required=True)
    options = parser.parse_args()
    env = dict(os.environ, WINEPREFIX=options.wineprefix, WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", WINEARCH="win32",
               ORVAN_KEEP="before", ORVAN_DROP="gone soon")
    env.pop("DISPLAY", None)
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "eset.vok"), "w") as script:
            script.write(SCRIPT)
        env["ORVAN_ESET"] = "update.bat"
        run = subprocess.run(["wine", options.program, "eset.vok"], cwd=directory, env=env,
                             capture_output=True, timeout=120)
        if run.returncode != 0:
            print("OrvanNT.exe failed:", run.returncode, run.stderr.decode(errors="replace"))
            return 1
        with open(os.path.join(directory, "update.bat"), "rb") as update:
            print("update file:", update.read().decode(errors="replace"))
        del env["ORVAN_ESET"]
        shown = subprocess.run(["wine", "cmd.exe", "/q", "/c", "call update.bat& set ORVAN_& set POINT_ORVAN"],
                               cwd=directory, env=env, capture_output=True, timeout=120)
        lines = sorted(line.strip() for line in shown.stdout.decode(errors="replace").splitlines()
                       if line.strip())
        expected = sorted(["ORVAN_KEEP=changed", "ORVAN_NEW=42", "POINT_ORVAN.X=1",
                           "ORVAN_OPS=a & echo INJECTED | more > x",
                           'ORVAN_QUOTES=say "hi & bye" (now) ^', "ORVAN_PERCENT=100% of %PATH%"])
        if lines != expected:
            print("cmd shows", lines, "expected", expected)
            return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
