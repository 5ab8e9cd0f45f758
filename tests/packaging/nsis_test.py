#!/usr/bin/env python3
"""Builds the Windows installer and installs and uninstalls it silently
under Wine, checking the files and the registry after each.

    tests/packaging/nsis_test.py --build-dir build/win32

The test makes a Wine prefix of its own, so that the association and the
settings it writes meet no other test. After the install: both programs,
the documentation, the examples and the uninstaller are in the chosen
folder, the installed OrvanNT.exe runs examples\\hello.vok, .vok files open
with OrvanWNT.exe, and VOKPATH under HKLM\\SOFTWARE\\Halvek\\OrvanWNT names
the examples folder. After the uninstall: the folder, the keys and the
association are gone. Skipped without makensis or wine.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INSTALL_DIR = "C:\\OrvanTest"
EXPECTED_FILES = ["OrvanNT.exe", "OrvanWNT.exe", "Uninstall.exe", "examples/hello.vok",
                  "docs/guide/01-getting-started.md", "docs/reference/builtins.md",
                  "docs/man/OrvanNT.1", "editors/vim/syntax/vok.vim"]
SETTINGS_KEY = "HKLM\\SOFTWARE\\Halvek\\OrvanWNT"


class Wine:
    def __init__(self, prefix):
        self.env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEARCH="win32",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        self.env.pop("DISPLAY", None)
        self.drive_c = os.path.join(prefix, "drive_c")

    def run(self, *command, cwd=None):
        run = subprocess.run(["wine", *command], env=self.env, cwd=cwd, capture_output=True,
                             timeout=240)
        return run.returncode, run.stdout.decode("latin-1").replace("\r\n", "\n")

    def reg_value(self, key, value=None):
        """The data of a registry value (the key's default without a name),
        or None when the key or value does not exist."""
        args = ["reg", "query", key] + (["/v", value] if value else ["/ve"])
        code, out = self.run(*args)
        if code != 0:
            return None
        for line in out.splitlines():
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[1].startswith("REG_"):
                return parts[2].strip()
        return None

    def key_exists(self, key):
        return self.run("reg", "query", key)[0] == 0


def installed_path(wine, relative):
    return os.path.join(wine.drive_c, "OrvanTest", *relative.split("/"))


def check_installed(wine, failures):
    for relative in EXPECTED_FILES:
        if not os.path.isfile(installed_path(wine, relative)):
            failures.append(f"not installed: {relative}")
    code, out = wine.run(INSTALL_DIR + "\\OrvanNT.exe", "examples\\hello.vok",
                         cwd=installed_path(wine, ""))
    if code != 0 or out != "Hello World!\n":
        failures.append(f"installed OrvanNT.exe examples\\hello.vok: {code} {out!r}")
    vokpath = wine.reg_value(SETTINGS_KEY, "VOKPATH")
    if vokpath != INSTALL_DIR + "\\examples":
        failures.append(f"VOKPATH is {vokpath!r}")
    file_class = wine.reg_value("HKCR\\.vok")
    command = wine.reg_value(f"HKCR\\{file_class}\\shell\\open\\command") if file_class else None
    if not command or not command.lower().startswith(f'"{INSTALL_DIR.lower()}\\orvanwnt.exe" "%1"'):
        failures.append(f".vok opens with {command!r} (class {file_class!r})")


def check_removed(wine, failures):
    folder = installed_path(wine, "")
    # The uninstaller runs from a copy of itself and ends after its caller.
    deadline = time.monotonic() + 120
    while os.path.exists(folder) and time.monotonic() < deadline:
        time.sleep(0.5)
    if os.path.exists(folder):
        left = [os.path.relpath(os.path.join(d, n), folder)
                for d, _, names in os.walk(folder) for n in names]
        failures.append(f"left after the uninstall: {folder} {left}")
    for key in (SETTINGS_KEY, "HKLM\\SOFTWARE\\Halvek", "HKCR\\.vok", "HKCR\\Orvan.VokScript",
                "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvan"):
        if wine.key_exists(key):
            failures.append(f"left after the uninstall: {key}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    options = parser.parse_args()
    if not shutil.which("makensis") or not shutil.which("wine"):
        print("skipped: makensis or wine is missing")
        return 0

    failures = []
    with tempfile.TemporaryDirectory() as work:
        setup = os.path.join(work, "Orvan-setup.exe")
        made = subprocess.run([os.path.join(ROOT, "tools", "make-windows-installer"),
                               options.build_dir, setup], capture_output=True, text=True)
        if made.returncode != 0:
            print(f"FAIL make-windows-installer: {made.stdout}{made.stderr}")
            print("0 passed, 1 failed")
            return 1
        wine = Wine(os.path.join(work, "prefix"))
        subprocess.run(["wineboot", "-i"], env=wine.env, capture_output=True, timeout=240)
        try:
            code, out = wine.run(setup, "/S", "/D=" + INSTALL_DIR)
            if code != 0:
                failures.append(f"silent install: exit {code} {out!r}")
            else:
                check_installed(wine, failures)
                code, out = wine.run(INSTALL_DIR + "\\Uninstall.exe", "/S")
                if code != 0:
                    failures.append(f"silent uninstall: exit {code} {out!r}")
                check_removed(wine, failures)
        finally:
            subprocess.run(["wineserver", "-k"], env=wine.env, capture_output=True)
            subprocess.run(["wineserver", "-w"], env=wine.env, capture_output=True, timeout=60)
    for failure in failures:
        print("FAIL", failure)
    total = len(EXPECTED_FILES) + 4 + 6
    print(f"{total - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
