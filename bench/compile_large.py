#!/usr/bin/env python3
"""Times the compile of a large source file (10 MB of ordinary code).

The file holds many function definitions that are never called, so the run
is the compile and nothing else. Usage:

    bench/compile_large.py [--program build/native/src/OrvanNT] [--megabytes 10]
"""
import argparse
import os
import subprocess
import time

FUNCTION = """
/* function {n}: a loop, a switch, strings and arrays */
work{n}(count, text)
{{
    total = 0;
    for (i = 0; i < count; i++) {{
        switch (i % 4) {{
        case 0: total += i * {n}; break;
        case 1: total -= text[i] - 'a'; break;
        default: total = total > 100 ? total / 2 : total << 1;
        }}
    }}
    point.x = total; point.y = "label {n}" "suffix";
    values[count] = {{1, 2, 3.5}};
    if (point.x && !values[0] || (total ^ 0x{n:x}) != 0) return point;
    return -total;
}}
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default="build/native/src/OrvanNT")
    parser.add_argument("--megabytes", type=float, default=10)
    parser.add_argument("--runs", type=int, default=3)
    options = parser.parse_args()

    os.makedirs("build/bench", exist_ok=True)
    path = os.path.abspath("build/bench/large.vok")
    wanted = int(options.megabytes * 1024 * 1024)
    with open(path, "w") as source:
        size, n = 0, 0
        while size < wanted:
            chunk = FUNCTION.format(n=n)
            source.write(chunk)
            size += len(chunk)
            n += 1
    print(f"{path}: {size / 1048576:.1f} MB, {n} functions")

    best = None
    for _ in range(options.runs):
        start = time.perf_counter()
        result = subprocess.run([options.program, path], capture_output=True)
        elapsed = time.perf_counter() - start
        if result.returncode != 0:
            print(result.stderr.decode(errors="replace"))
            raise SystemExit(f"exit code {result.returncode}")
        best = elapsed if best is None else min(best, elapsed)
    print(f"compile: best of {options.runs}: {best:.3f} s")


if __name__ == "__main__":
    main()
