#!/usr/bin/env python3
"""Times the evaluator benchmarks against Lua 5.4 and Python 3.

Each benchmark is a Vok script in this folder with the same algorithm written
for Lua (lua/NAME.lua) and Python (python/NAME.py). Every version prints a
checksum; the runner compares the outputs, keeps the best of several runs and
prints the times, the ratios Orvan/Lua and Orvan/Python, and the geometric
mean of the Lua ratios. Interpreters that are not installed are left out.

    bench/run.py [--orvan PATH] [--runs N] [NAME ...]
"""
import argparse
import math
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# Name, what it measures, builtins it needs beyond those every build has.
BENCHMARKS = [
    ("fib", "recursion: fib(27)", []),
    ("loops", "3 million loop passes of integer arithmetic", []),
    ("calls", "a million calls with three arguments", []),
    ("sieve", "sieve of Eratosthenes up to a million", []),
    ("sprintf", "a string grown by 200 thousand sprintf calls", []),
    ("strcat", "a string grown by 200 thousand strcat calls", ["strcat", "strlen"]),
    ("members", "a million rounds of structure member updates", []),
    ("qsort", "qsort of 100 thousand numbers, script comparator", ["qsort"]),
]


def run_once(command):
    start = time.perf_counter()
    done = subprocess.run(command, cwd=HERE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    return elapsed, done.returncode, done.stdout.decode(errors="replace").replace("\r\n", "\n"), \
        done.stderr.decode(errors="replace")


def best_of(command, runs):
    """Best time and the output, or None and the reason when it fails."""
    best = None
    output = None
    for _ in range(runs):
        elapsed, code, out, err = run_once(command)
        if code != 0:
            return None, "exit code %d: %s" % (code, (err or out).strip().splitlines()[-1:] or "")
        if output is not None and out != output:
            return None, "output differs between runs"
        output = out
        best = elapsed if best is None else min(best, elapsed)
    return best, output


def missing_builtins(orvan, needed):
    """The builtins of `needed` that this build of OrvanNT does not have."""
    missing = []
    for name in needed:
        # A call without arguments fails either way; only a missing function
        # fails with 1403.
        probe = subprocess.run([orvan, "main() { %s(); }" % name], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
        if b"1403:" in probe.stdout + probe.stderr:
            missing.append(name)
    return missing


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--orvan", default=os.path.join(ROOT, "build", "native", "src", "OrvanNT"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("names", nargs="*")
    options = parser.parse_args()

    orvan = os.path.abspath(options.orvan)
    if not os.access(orvan, os.X_OK):
        sys.exit("no OrvanNT at %s (build with: cmake --preset native && cmake --build --preset native)"
                 % orvan)
    lua = shutil.which("lua5.4")
    python = shutil.which("python3")
    chosen = [b for b in BENCHMARKS if not options.names or b[0] in options.names]

    rows = []
    failed = False
    for name, what, needs in chosen:
        missing = missing_builtins(orvan, needs)
        if missing:
            rows.append((name, None, None, None, "skipped: needs " + ", ".join(missing)))
            continue
        orvan_time, orvan_out = best_of([orvan, name + ".vok"], options.runs)
        if orvan_time is None:
            rows.append((name, None, None, None, "OrvanNT failed: " + orvan_out))
            failed = True
            continue
        notes = []
        times = {}
        for label, program, script in (("lua", lua, os.path.join("lua", name + ".lua")),
                                       ("python", python, os.path.join("python", name + ".py"))):
            if not program or not os.path.exists(os.path.join(HERE, script)):
                continue
            other_time, other_out = best_of([program, script], options.runs)
            if other_time is None:
                notes.append("%s failed: %s" % (label, other_out))
            elif other_out != orvan_out:
                notes.append("%s checksum differs: %r vs %r" % (label, other_out.strip(),
                                                                orvan_out.strip()))
                failed = True
            else:
                times[label] = other_time
        rows.append((name, orvan_time, times.get("lua"), times.get("python"),
                     "; ".join(notes) or orvan_out.strip()))

    print("%-9s %9s %9s %9s %9s %9s  %s" % ("benchmark", "Orvan s", "Lua s", "Python s",
                                           "/Lua", "/Python", "checksum or note"))
    lua_ratios = []
    for name, orvan_time, lua_time, python_time, note in rows:
        def cell(t):
            return "%9.3f" % t if t is not None else "%9s" % "-"
        lua_ratio = orvan_time / lua_time if orvan_time and lua_time else None
        python_ratio = orvan_time / python_time if orvan_time and python_time else None
        if lua_ratio:
            lua_ratios.append(lua_ratio)
        print("%-9s %s %s %s %s %s  %s" % (
            name, cell(orvan_time), cell(lua_time), cell(python_time),
            "%9.2f" % lua_ratio if lua_ratio else "%9s" % "-",
            "%9.2f" % python_ratio if python_ratio else "%9s" % "-", note))
    if lua_ratios:
        mean = math.exp(sum(math.log(r) for r in lua_ratios) / len(lua_ratios))
        print("geometric mean of Orvan/Lua over %d benchmarks: %.2f" % (len(lua_ratios), mean))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
