#!/usr/bin/env python3
"""Builds the .deb with CPack, installs it with dpkg and uses it as a new
user would, then removes it again.

    tests/packaging/deb_test.py --build-dir build/native

Installing touches the machine, so the test runs only as root, and only
when no package of the name is installed already (it would be replaced and
then removed); otherwise it is skipped. After the install: OrvanNT is on
the PATH and runs examples/hello.vok from the documentation folder, man
finds OrvanNT(1), a script with a "#!/usr/bin/env OrvanNT" line runs as a
program, and Vim highlights .vok files. After the removal nothing is left.
"""
import argparse
import glob
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

PACKAGE = "orvan"
DOC_DIR = "/usr/share/doc/orvan"


def installed():
    status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", PACKAGE], capture_output=True,
                            text=True)
    return "install ok installed" in status.stdout


def run(command, **kw):
    return subprocess.run(command, capture_output=True, text=True, timeout=300, **kw)


def checks(failures):
    hello = run(["OrvanNT", "examples/hello.vok"], cwd=DOC_DIR)
    if hello.returncode != 0 or hello.stdout != "Hello World!\n":
        failures.append(f"OrvanNT examples/hello.vok: {hello.returncode} {hello.stdout!r}"
                        f" {hello.stderr!r}")
    where = run(["man", "-w", "OrvanNT"])
    page = run(["man", "OrvanNT"], env=dict(os.environ, MANPAGER="cat", MANWIDTH="80"))
    if where.returncode != 0 or "OrvanNT - run Vok scripts" not in page.stdout:
        failures.append(f"man OrvanNT: {where.stdout!r} {page.stderr!r}")
    with tempfile.TemporaryDirectory() as directory:
        script = os.path.join(directory, "tool.vok")
        with open(script, "w") as source:
            source.write('#!/usr/bin/env OrvanNT\nprintf("%d\\n", 6 * 7);\n')
        os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR)
        tool = run([script])
        if tool.returncode != 0 or tool.stdout != "42\n":
            failures.append(f"#! script: {tool.returncode} {tool.stdout!r} {tool.stderr!r}")
        if shutil.which("vim"):
            out = os.path.join(directory, "syntax.txt")
            vim = run(["vim", "-Nu", "NONE", "-i", "NONE", "-es", "-c", "filetype on",
                       "-c", "syntax on", "-c", f"edit {DOC_DIR}/examples/hello.vok",
                       "-c", f"call writefile([&filetype, synIDattr(synID(4, 5, 1), 'name')],"
                             f" '{out}')", "-c", "qall!"])
            with open(out) if os.path.exists(out) else open(os.devnull) as report:
                found = report.read().split()
            if found != ["vok", "vokBuiltin"]:
                failures.append(f"vim on hello.vok: {found} {vim.stdout!r}")
    for name in ("guide/01-getting-started.md", "reference/builtins.md"):
        if not os.path.isfile(os.path.join(DOC_DIR, name)):
            failures.append(f"{DOC_DIR}/{name} is not installed")


def dpkg(arguments):
    """dpkg, waiting while another package manager (an apt-get of the
    machine, say) holds the lock, for two minutes at most."""
    for _ in range(60):
        done = run(["dpkg", *arguments])
        if done.returncode == 0 or "lock" not in done.stderr:
            return done
        time.sleep(2)
    return done


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    options = parser.parse_args()
    if os.geteuid() != 0:
        print("skipped: installing a package needs root")
        return 0
    if not shutil.which("dpkg") or not shutil.which("cpack"):
        print("skipped: dpkg or cpack is missing")
        return 0
    if installed():
        print(f"skipped: a package {PACKAGE} is installed already")
        return 0

    failures = []
    with tempfile.TemporaryDirectory() as output:
        built = run(["cpack", "-G", "DEB", "-B", output],
                    cwd=os.path.abspath(options.build_dir))
        packages = glob.glob(os.path.join(output, f"{PACKAGE}_*.deb"))
        if built.returncode != 0 or len(packages) != 1:
            print(f"FAIL cpack: {built.stdout}{built.stderr}")
            print("0 passed, 1 failed")
            return 1
        install = dpkg(["-i", packages[0]])
        if install.returncode != 0:
            print(f"FAIL dpkg -i: {install.stdout}{install.stderr}")
            print("0 passed, 1 failed")
            return 1
        try:
            checks(failures)
        finally:
            removal = dpkg(["--purge", PACKAGE])
            if removal.returncode != 0 or installed() or os.path.exists("/usr/bin/OrvanNT"):
                failures.append(f"dpkg --purge left the package: {removal.stderr}")
    for failure in failures:
        print("FAIL", failure)
    total = 6
    print(f"{total - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
