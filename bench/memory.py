#!/usr/bin/env python3
"""Bytes per element of large arrays in Orvan, Lua 5.4 and Python 3.

For each kind of array (integers, floats, strings of 8 characters,
structures of four integer members) each interpreter runs a program that
fills an array of a million elements, and the same program with one element.
The peak resident memory of the first run minus that of the second, divided
by the number of elements, is the cost of one element: its slot, and the
object it refers to where the language boxes values. Lua keeps a structure
as a table, Python as an instance of a class, as users of each would.

    bench/memory.py [--orvan PATH] [--count N]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# Kind, and the program for each interpreter; COUNT is replaced by the
# element count. Every program prints something of its last element, so
# that the whole array is built and kept to the end.
PROGRAMS = {
    "integer": {
        "orvan": 'main() { n = COUNT; for (i = 0; i < n; i++) a[i] = i; printf("%d\\n", a[n - 1]); }',
        "lua": "local a = {} for i = 1, COUNT do a[i] = i end print(a[COUNT])",
        "python": "a = []\nfor i in range(COUNT):\n    a.append(i)\nprint(a[-1])",
    },
    "float": {
        "orvan": 'main() { n = COUNT; for (i = 0; i < n; i++) a[i] = i * 0.5; '
                 'printf("%.1f\\n", a[n - 1]); }',
        "lua": "local a = {} for i = 1, COUNT do a[i] = i * 0.5 end print(a[COUNT])",
        "python": "a = []\nfor i in range(COUNT):\n    a.append(i * 0.5)\nprint(a[-1])",
    },
    "string (8 characters)": {
        "orvan": 'main() { n = COUNT; for (i = 0; i < n; i++) sprintf(a[i], "%08d", i); '
                 'printf("%s\\n", a[n - 1]); }',
        "lua": 'local a = {} for i = 1, COUNT do a[i] = string.format("%08d", i) end print(a[COUNT])',
        "python": 'a = []\nfor i in range(COUNT):\n    a.append("%08d" % i)\nprint(a[-1])',
    },
    "structure (4 members)": {
        "orvan": 'main() { n = COUNT; for (i = 0; i < n; i++) { r[i].a = i; r[i].b = i + 1; '
                 'r[i].c = i * 2; r[i].d = i & 7; } printf("%d\\n", r[n - 1].d); }',
        "lua": "local r = {} for i = 1, COUNT do r[i] = {a = i, b = i + 1, c = i * 2, d = i & 7} end "
               "print(r[COUNT].d)",
        "python": "class Record:\n    def __init__(self, a, b, c, d):\n"
                  "        self.a = a\n        self.b = b\n        self.c = c\n        self.d = d\n"
                  "r = []\nfor i in range(COUNT):\n    r.append(Record(i, i + 1, i * 2, i & 7))\n"
                  "print(r[-1].d)",
    },
}

SUFFIX = {"orvan": ".vok", "lua": ".lua", "python": ".py"}


def peak_kilobytes(command):
    """Peak resident memory of the command in kilobytes, or None if it failed.

    GNU time measures it: a child forked from this Python process would
    report the parent's size when that is the larger, since the peak
    survives the exec."""
    with tempfile.NamedTemporaryFile("r", suffix=".txt") as report:
        done = subprocess.run(["/usr/bin/time", "-o", report.name, "-f", "%M"] + command,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        text = report.read().strip().splitlines()
    if done.returncode != 0 or not text:
        return None
    return int(text[-1])


def bytes_per_element(program, interpreter, count, folder):
    peaks = []
    for n in (count, 1):
        path = os.path.join(folder, "memory%d%s" % (n, SUFFIX[interpreter[0]]))
        with open(path, "w") as f:
            f.write(program.replace("COUNT", str(n)) + "\n")
        peak = peak_kilobytes(interpreter[1] + [path])
        if peak is None:
            return None
        peaks.append(peak)
    return (peaks[0] - peaks[1]) * 1024.0 / (count - 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--orvan", default=os.path.join(ROOT, "build", "native", "src", "OrvanNT"))
    parser.add_argument("--count", type=int, default=1000000)
    options = parser.parse_args()

    if not os.path.exists("/usr/bin/time"):
        sys.exit("bench/memory.py needs GNU time (apt-get install time)")
    interpreters = [("orvan", [os.path.abspath(options.orvan)])]
    for name, program in (("lua", "lua5.4"), ("python", "python3")):
        found = shutil.which(program)
        if found:
            interpreters.append((name, [found]))
    titles = {"orvan": "Orvan", "lua": "Lua 5.4", "python": "Python 3"}
    print("| bytes per element (%d elements) | %s |" % (
        options.count, " | ".join(titles[i[0]] for i in interpreters)))
    print("|---|" + "---:|" * len(interpreters))
    with tempfile.TemporaryDirectory(prefix="orvan-memory-") as folder:
        for kind, programs in PROGRAMS.items():
            cells = []
            for interpreter in interpreters:
                value = bytes_per_element(programs[interpreter[0]], interpreter, options.count, folder)
                cells.append("%.1f" % value if value is not None else "failed")
            print("| %s | %s |" % (kind, " | ".join(cells)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
