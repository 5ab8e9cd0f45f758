#!/usr/bin/env python3
"""Times the evaluator benchmarks against Lua 5.4 and Python 3.

Each benchmark is a Vok script in this folder with the same algorithm written
for Lua (lua/NAME.lua) and Python (python/NAME.py); the spelling variants
spell_* share one twin (lua/spelling.lua, python/spelling.py). Every version
prints a checksum; the runner compares the outputs, keeps the best of several
runs and prints a markdown table: the times, the ratios Orvan/Lua and
Orvan/Python and, with --instructions, the instruction counts (valgrind,
without cache simulation: stable from run to run where seconds are not).
After the table: the spread of the spelling variants (slowest over fastest)
and the geometric means of the ratios, over the older benchmarks, the newer
ones written as users write code, and all. Interpreters that are not
installed are left out (apt-get install lua5.4 valgrind).

    bench/run.py [--orvan PATH] [--runs N] [--instructions] [--jobs N] [NAME ...]
"""
import argparse
import concurrent.futures
import math
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# Name, what it measures, builtins it needs beyond those every build has,
# group ("shaped": the older benchmarks, written alongside the evaluator's
# short paths; "user": code as users write it; "spelling": one loop spelled
# several ways), and the name of the Lua and Python twin.
BENCHMARKS = [
    ("startup", "an empty main: start-up and shutdown", [], "startup", "startup"),
    ("fib", "recursion: fib(27)", [], "shaped", "fib"),
    ("loops", "3 million loop passes of integer arithmetic", [], "shaped", "loops"),
    ("calls", "a million calls with three arguments", [], "shaped", "calls"),
    ("sieve", "sieve of Eratosthenes up to a million", [], "shaped", "sieve"),
    ("sprintf", "a string grown by 200 thousand sprintf calls", [], "shaped", "sprintf"),
    ("strcat", "a string grown by 200 thousand strcat calls", ["strcat", "strlen"], "shaped", "strcat"),
    ("members", "a million rounds of structure member updates", [], "shaped", "members"),
    ("qsort", "qsort of 100 thousand numbers, script comparator", ["qsort"], "shaped", "qsort"),
    ("nested", "three nested for loops, arithmetic in parentheses", [], "user", "nested"),
    ("records", "array of structures, members updated under conditions", [], "user", "records"),
    ("recursion", "half a million recursive calls with four parameters", [], "user", "recursion"),
    ("textsearch", "a text built by sprintf and strcat, then searched", ["strcat", "strstr"], "user",
     "textsearch"),
    ("mergesort", "merge sort written in the script, script comparison", [], "user", "mergesort"),
    ("calls4", "calls with three and four arguments as expressions", [], "user", "calls4"),
    ("spell_post", "the loop with j++", [], "spelling", "spelling"),
    ("spell_pre", "the loop with ++j", [], "spelling", "spelling"),
    ("spell_addeq", "the loop with j += 1", [], "spelling", "spelling"),
    ("spell_assign", "the loop with j = j + 1", [], "spelling", "spelling"),
    ("spell_lines", "the loop with statements broken over lines", [], "spelling", "spelling"),
    ("spell_parens", "the loop with parenthesised operands", [], "spelling", "spelling"),
    ("spell_plus0", "the loop with the condition j + 0 < 1000", [], "spelling", "spelling"),
    ("spell_compound", "the loop with total += j & 7; j++;", [], "spelling", "spelling"),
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


def instructions(command):
    """Instructions executed by the command, counted by valgrind, or None."""
    done = subprocess.run(["valgrind", "--tool=cachegrind", "--cache-sim=no",
                           "--cachegrind-out-file=/dev/null"] + command,
                          cwd=HERE, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    found = re.search(rb"I\s+refs:\s+([\d,]+)", done.stderr)
    return int(found.group(1).replace(b",", b"")) if found else None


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


def geometric_mean(values):
    values = [v for v in values if v]
    if not values:
        return None
    return math.exp(sum(math.log(v) for v in values) / len(values))


class Row:
    def __init__(self, name, group):
        self.name, self.group = name, group
        self.times = {}  # interpreter -> seconds
        self.counts = {}  # interpreter -> instructions
        self.note = ""

    def ratio(self, table, other):
        a, b = table.get("orvan"), table.get(other)
        return a / b if a and b else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--orvan", default=os.path.join(ROOT, "build", "native", "src", "OrvanNT"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--instructions", action="store_true",
                        help="also count instructions with valgrind (slow: about a minute per benchmark)")
    parser.add_argument("--jobs", type=int, default=4, help="parallel valgrind runs")
    parser.add_argument("names", nargs="*")
    options = parser.parse_args()

    orvan = os.path.abspath(options.orvan)
    if not os.access(orvan, os.X_OK):
        sys.exit("no OrvanNT at %s (build with: cmake --preset native && cmake --build --preset native)"
                 % orvan)
    if options.instructions and not shutil.which("valgrind"):
        sys.exit("--instructions needs valgrind (apt-get install valgrind)")
    interpreters = {"lua": shutil.which("lua5.4"), "python": shutil.which("python3")}
    chosen = [b for b in BENCHMARKS if not options.names or b[0] in options.names]

    rows = []
    counting = []  # (row, interpreter, command)
    failed = False
    for name, what, needs, group, twin in chosen:
        row = Row(name, group)
        rows.append(row)
        missing = missing_builtins(orvan, needs)
        if missing:
            row.note = "skipped: needs " + ", ".join(missing)
            continue
        runs = options.runs * 5 if group == "startup" else options.runs
        command = [orvan, name + ".vok"]
        orvan_time, orvan_out = best_of(command, runs)
        if orvan_time is None:
            row.note = "OrvanNT failed: " + orvan_out
            failed = True
            continue
        row.times["orvan"] = orvan_time
        counting.append((row, "orvan", command))
        notes = []
        for label, folder, suffix in (("lua", "lua", ".lua"), ("python", "python", ".py")):
            script = os.path.join(folder, twin + suffix)
            if not interpreters[label] or not os.path.exists(os.path.join(HERE, script)):
                continue
            command = [interpreters[label], script]
            other_time, other_out = best_of(command, runs)
            if other_time is None:
                notes.append("%s failed: %s" % (label, other_out))
            elif other_out != orvan_out:
                notes.append("%s checksum differs: %r vs %r" % (label, other_out.strip(),
                                                                orvan_out.strip()))
                failed = True
            else:
                row.times[label] = other_time
                counting.append((row, label, command))
        row.note = "; ".join(notes) or orvan_out.strip()

    if options.instructions:
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            counts = pool.map(lambda job: instructions(job[2]), counting)
            for (row, label, _), count in zip(counting, counts):
                if count:
                    row.counts[label] = count

    print_table(rows, options.instructions)
    return 1 if failed else 0


def print_table(rows, with_counts):
    def seconds(t):
        return "%.3f" % t if t is not None else "-"

    def ratio(r):
        return "%.2f" % r if r is not None else "-"

    def millions(n):
        return "%.0f" % (n / 1e6) if n else "-"

    header = ["benchmark", "Orvan s", "Lua s", "Python s", "Orvan/Lua", "Orvan/Python"]
    if with_counts:
        header += ["Orvan Minstr", "Lua Minstr", "Python Minstr", "instr Orvan/Lua", "instr Orvan/Python"]
    header.append("checksum or note")
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join("---" if i in (0, len(header) - 1) else "---:" for i in range(len(header))) + "|")
    for row in rows:
        cells = [row.name, seconds(row.times.get("orvan")), seconds(row.times.get("lua")),
                 seconds(row.times.get("python")), ratio(row.ratio(row.times, "lua")),
                 ratio(row.ratio(row.times, "python"))]
        if with_counts:
            cells += [millions(row.counts.get("orvan")), millions(row.counts.get("lua")),
                      millions(row.counts.get("python")), ratio(row.ratio(row.counts, "lua")),
                      ratio(row.ratio(row.counts, "python"))]
        cells.append(row.note)
        print("| " + " | ".join(cells) + " |")
    print()

    spelling = [row for row in rows if row.group == "spelling" and row.times.get("orvan")]
    if len(spelling) > 1:
        times = [row.times["orvan"] for row in spelling]
        line = "spelling variants, slowest over fastest: %.2f in seconds" % (max(times) / min(times))
        counts = [row.counts["orvan"] for row in spelling if row.counts.get("orvan")]
        if len(counts) == len(spelling):
            line += ", %.2f in instructions" % (max(counts) / min(counts))
        print(line)

    print()
    print("| geometric mean over | benchmarks | Orvan/Lua s | Orvan/Python s%s |" % (
        " | Orvan/Lua instr | Orvan/Python instr" if with_counts else ""))
    print("|---|---:|---:|---:%s|" % ("|---:|---:" if with_counts else ""))
    for title, groups in (("older (shaped)", ("shaped",)), ("as users write", ("user", "spelling")),
                          ("all but start-up", ("shaped", "user", "spelling"))):
        chosen = [row for row in rows if row.group in groups and row.times.get("orvan")]
        if not chosen:
            continue
        cells = [title, str(len(chosen)),
                 ratio(geometric_mean([row.ratio(row.times, "lua") for row in chosen])),
                 ratio(geometric_mean([row.ratio(row.times, "python") for row in chosen]))]
        if with_counts:
            cells += [ratio(geometric_mean([row.ratio(row.counts, "lua") for row in chosen])),
                      ratio(geometric_mean([row.ratio(row.counts, "python") for row in chosen]))]
        print("| " + " | ".join(cells) + " |")


if __name__ == "__main__":
    sys.exit(main())
