#!/usr/bin/env python3
"""Checks that costs grow as the work grows.

Each case is a Vok script made for a size n; the runner runs it at n, 2n, 4n,
8n and 16n, takes the best time of a few runs (the time of an empty script
taken off; processor time, so that other work on the machine does not
count), and fits the exponent of time against size by least squares on
the logarithms. An exponent near 1 is linear work; near 2 is a quadratic
corner. The memory cases print the peak memory at each size and its growth
per element, against Lua 5.4 and Python 3 where they are installed.

    bench/scaling.py [--orvan PATH] [--runs N] [--quick] [--scale K] [CASE ...]

--scale multiplies every starting size (a fast build needs larger sizes for
times well above the timer's resolution).
"""
import argparse
import math
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# --- Scripts for the time cases ------------------------------------------------


def prepend(n):
    return "main() { for (i = 1; i <= %d; i++) a[-i] = i; printf(\"%%d\\n\", a[-%d]); }\n" % (n, n)


def append(n):
    return "main() { for (i = 1; i <= %d; i++) a[i] = i; printf(\"%%d\\n\", a[%d]); }\n" % (n, n)


def members_setup(n):
    return "".join("    s.m%d = %d;\n" % (k, k) for k in range(n))


def structure_copy(n):
    # Ten copies, ten compares and ten passes by value of an n-member structure.
    return ("take(v) { return v.m0; }\nmain()\n{\n%s"
            "    same = 0;\n    for (r = 0; r < 10; r++) { t = s; if (s == t) same++; x = take(=s); }\n"
            "    printf(\"%%d\\n\", same);\n}\n") % members_setup(n)


def member_access(n):
    # n reads of the last of n members.
    return ("main()\n{\n%s    for (i = 0; i < %d; i++) x = s.m%d;\n    printf(\"%%d\\n\", x);\n}\n"
            % (members_setup(n), n, n - 1))


def globals_binding(n):
    lines = "".join("g%d = %d;\n" % (k, k) for k in range(n))
    return lines + "main() { printf(\"%%d\\n\", g%d); }\n" % (n - 1)


def locals_binding(n):
    lines = "".join("    l%d = %d;\n" % (k, k) for k in range(n))
    return "f()\n{\n%s    return l%d;\n}\nmain() { printf(\"%%d\\n\", f()); }\n" % (lines, n - 1)


def shared_rows(n):
    # n slots of a two-dimensional array holding one shared row, then released.
    return ("main()\n{\n    row[0] = 1;\n    for (i = 0; i < %d; i++) a[i] = row;\n"
            "    a = 0;\n    printf(\"%%d\\n\", row[0]);\n}\n" % n)


def interp_load(n):
    return ("f() { return 1; }\nmain()\n{\n    for (i = 0; i < %d; i++)\n"
            "        Interpret(\"f() { return 2; } x = 1;\", INTERP_TEXT | INTERP_LOAD);\n"
            "    printf(\"%%d\\n\", f());\n}\n" % n)


TIME_CASES = [
    ("prepend", "a[-i] = i, n elements", prepend, 100000),
    ("append", "a[i] = i, n elements (for comparison)", append, 100000),
    ("copy", "copy, compare, pass by value of n members", structure_copy, 500),
    ("member", "n reads of member n of n", member_access, 2000),
    ("globals", "n globals bound at start-up", globals_binding, 2000),
    ("locals", "n locals bound at the first call", locals_binding, 2000),
    ("rows", "n slots sharing one row, released", shared_rows, 5000),
    ("load", "n runs of Interpret(..., INTERP_LOAD)", interp_load, 2000),
]

# --- Memory cases: Vok, Lua and Python making n elements ------------------------

MEMORY_CASES = [
    ("strings", "an 8-character string per element",
     "main() { for (i = 0; i < %(n)d; i++) sprintf(a[i], \"%%08d\", i); printf(\"%%s\\n\", a[%(n)d - 1]); }\n",
     "local a = {} for i = 0, %(n)d - 1 do a[i] = string.format('%%08d', i) end print(a[%(n)d - 1])\n",
     "a = [('%%08d' %% i) for i in range(%(n)d)]\nprint(a[-1])\n"),
    ("struct1", "a one-member structure per element",
     "main() { for (i = 0; i < %(n)d; i++) a[i].x = i; printf(\"%%d\\n\", a[%(n)d - 1].x); }\n",
     "local a = {} for i = 0, %(n)d - 1 do a[i] = {x = i} end print(a[%(n)d - 1].x)\n",
     "class S:\n    __slots__ = ('x',)\na = []\nfor i in range(%(n)d):\n    s = S(); s.x = i; a.append(s)\nprint(a[-1].x)\n"),
    ("struct4", "a four-member structure per element",
     "main() { for (i = 0; i < %(n)d; i++) { a[i].x = i; a[i].y = i; a[i].z = i; a[i].w = i; } printf(\"%%d\\n\", a[%(n)d - 1].w); }\n",
     "local a = {} for i = 0, %(n)d - 1 do a[i] = {x = i, y = i, z = i, w = i} end print(a[%(n)d - 1].w)\n",
     "a = [{'x': i, 'y': i, 'z': i, 'w': i} for i in range(%(n)d)]\nprint(a[-1]['w'])\n"),
]
MEMORY_SIZES = (250000, 1000000)


def compile_source(n):
    """About n bytes of ordinary code in functions of twenty lines."""
    parts = []
    size = 0
    k = 0
    while size < n:
        body = "".join("    w%d = v0 * 3 + %d; if (w%d > 100) v0 = w%d - 7;\n" % (j, j, j, j)
                       for j in range(20))
        text = "f%d(v0)\n{\n%s    return v0;\n}\n" % (k, body)
        parts.append(text)
        size += len(text)
        k += 1
    parts.append("main() { printf(\"%d\\n\", f0(1)); }\n")
    return "".join(parts)


# --- Running ------------------------------------------------------------------


def run_measured(command, cwd):
    """Seconds, exit code, peak resident kilobytes, stdout and stderr."""
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = process.stdout.read()
    err = process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    # Processor time, not wall time: other work on the machine does not count.
    elapsed = usage.ru_utime + usage.ru_stime
    code = os.waitstatus_to_exitcode(status)
    return elapsed, code, usage.ru_maxrss, out.decode(errors="replace"), err.decode(errors="replace")


def best(command, cwd, runs):
    times = []
    peak = 0
    for _ in range(runs):
        elapsed, code, rss, out, err = run_measured(command, cwd)
        if code != 0:
            raise RuntimeError("%s: exit code %d: %s" % (command[0], code, (err or out).strip()[-300:]))
        times.append(elapsed)
        peak = max(peak, rss)
    return min(times), peak


def fitted_exponent(sizes, times):
    xs = [math.log(s) for s in sizes]
    ys = [math.log(max(t, 1e-6)) for t in times]
    mx = sum(xs) / len(xs)
    my = sum(ys) / len(ys)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)


def script_file(folder, name, text, extension=".vok"):
    path = os.path.join(folder, name + extension)
    with open(path, "w", encoding="latin-1") as out:
        out.write(text)
    return path


def time_cases(orvan, folder, runs, steps, scale, wanted):
    base, _ = best([orvan, script_file(folder, "empty", "main() { }\n")], folder, runs)
    print("%-8s %-44s %8s   %s" % ("case", "what", "exponent", "seconds at each n"))
    for name, what, make, n in TIME_CASES:
        if wanted and name not in wanted:
            continue
        sizes = [int(n * scale) << k for k in range(steps)]
        times = []
        peaks = []
        for size in sizes:
            path = script_file(folder, "%s_%d" % (name, size), make(size))
            elapsed, peak = best([orvan, path], folder, runs)
            times.append(max(elapsed - base, 1e-4))
            peaks.append(peak)
        cells = "  ".join("%d:%.3fs" % (s, t) for s, t in zip(sizes, times))
        print("%-8s %-44s %6.2f   %s" % (name, what, fitted_exponent(sizes, times), cells))
        if name == "load":
            print("%-8s %-44s peak KiB %s" % ("", "", " ".join(str(p) for p in peaks)))


def memory_cases(orvan, folder, runs, wanted):
    lua = shutil.which("lua5.4") or shutil.which("lua")
    python = shutil.which("python3")
    print("\nmemory per element (bytes, from the peak at %d and %d elements)" % MEMORY_SIZES)
    print("%-8s %-36s %8s %8s %8s" % ("case", "what", "Orvan", "Lua", "Python"))
    for name, what, vok, lua_text, py_text in MEMORY_CASES:
        if wanted and name not in wanted:
            continue
        row = []
        for program, text, extension in ((orvan, vok, ".vok"), (lua, lua_text, ".lua"),
                                         (python, py_text, ".py")):
            if not program:
                row.append("-")
                continue
            peaks = []
            for n in MEMORY_SIZES:
                path = script_file(folder, "%s_%d" % (name, n), text % {"n": n}, extension)
                peaks.append(best([program, path], folder, 1)[1])
            row.append("%.0f" % ((peaks[1] - peaks[0]) * 1024.0 / (MEMORY_SIZES[1] - MEMORY_SIZES[0])))
        print("%-8s %-36s %8s %8s %8s" % (name, what, row[0], row[1], row[2]))
    if wanted and "compile" not in wanted:
        return
    sizes = (2000000, 4000000)
    peaks = []
    for n in sizes:
        path = script_file(folder, "compile_%d" % n, compile_source(n))
        peaks.append(best([orvan, path], folder, 1)[1])
    print("%-8s %-36s %8.1f" % ("compile", "memory per source byte", (peaks[1] - peaks[0]) * 1024.0 /
                                (sizes[1] - sizes[0])))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--orvan", default=os.path.join(ROOT, "build", "native", "src", "OrvanNT"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--quick", action="store_true", help="three sizes instead of five")
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("cases", nargs="*")
    options = parser.parse_args()
    if not os.path.exists(options.orvan):
        sys.exit("no OrvanNT at %s (build the native preset first)" % options.orvan)
    with tempfile.TemporaryDirectory() as folder:
        time_cases(options.orvan, folder, options.runs, 3 if options.quick else 5,
                   options.scale, options.cases)
        memory_cases(options.orvan, folder, options.runs, options.cases)


if __name__ == "__main__":
    main()
