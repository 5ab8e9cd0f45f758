#!/usr/bin/env python3
"""Highlights Vok sources with the TextMate grammar in editors/textmate.

    tests/docs/textmate_grammar_test.py [engine-directory]

The engine is the one VS Code uses, vscode-textmate with the Oniguruma
regular expressions of vscode-oniguruma, installed with npm from its registry
into the engine directory (build/textmate-engine by default) on the first
run; nothing of it is kept in the tree. The test checks, for the JSON grammar and its property list form, the
scopes under chosen tokens of fixtures/highlight.vok (see highlight_cases.py) and that
every example tokenizes with its first printf as a builtin. Without node and
npm, or when the install fails, the test is skipped.
"""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
from highlight_cases import CASES, column_of  # noqa: E402

# The JSON grammar and its property list form (for Sublime Text) must give
# the same scopes.
GRAMMARS = [os.path.join(ROOT, "editors", "textmate", name)
            for name in ("vok.tmLanguage.json", "Vok.tmLanguage")]
FIXTURE = os.path.join(HERE, "fixtures", "highlight.vok")
PACKAGES = ["vscode-textmate@9.2.0", "vscode-oniguruma@2.0.1"]


def install_engine(engine_dir):
    """True when the engine is there, installing it if needed."""
    marker = os.path.join(engine_dir, "installed.json")
    if os.path.exists(marker):
        with open(marker) as handle:
            if json.load(handle) == PACKAGES:
                return True
    if not shutil.which("node") or not shutil.which("npm"):
        print("skipped: node or npm is not installed")
        return False
    os.makedirs(engine_dir, exist_ok=True)
    run = subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--no-save", "--prefix",
                          engine_dir] + PACKAGES, capture_output=True, text=True, timeout=300)
    if run.returncode != 0:
        print(f"skipped: npm could not install the engine:\n{run.stderr.strip()}")
        return False
    with open(marker, "w") as handle:
        json.dump(PACKAGES, handle)
    return True


def main():
    engine_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1
                                 else os.path.join(ROOT, "build", "textmate-engine"))
    if not install_engine(engine_dir):
        return 0

    with open(FIXTURE, encoding="latin-1") as handle:
        fixture_lines = handle.read().split("\n")
    request = [{"file": FIXTURE, "positions": [
        [line, column_of(fixture_lines, line, token, n)] for line, token, n, _, _ in CASES]}]
    examples = sorted(glob.glob(os.path.join(ROOT, "examples", "*.vok")))
    for example in examples:
        with open(example, encoding="latin-1") as handle:
            lines = handle.read().split("\n")
        request.append({"file": example, "positions": [
            [number, line.index("printf") + 1] for number, line in enumerate(lines, 1)
            if "printf(" in line][:1]})

    failures, passed = [], 0
    for grammar in GRAMMARS:
        with tempfile.TemporaryDirectory() as workdir:
            request_path = os.path.join(workdir, "request.json")
            with open(request_path, "w") as handle:
                json.dump(request, handle)
            run = subprocess.run(["node", os.path.join(HERE, "textmate_tokens.js"), engine_dir,
                                  grammar, request_path], capture_output=True, text=True, timeout=120)
        shown = os.path.basename(grammar)
        if run.returncode != 0:
            failures.append(f"{shown}: the engine did not tokenize: {run.stderr.strip()}")
            continue
        answer = json.loads(run.stdout)
        for (line, token, _, _, scope), scopes in zip(CASES, answer[0]):
            if not scope:
                continue
            innermost = scopes[-1] if scopes else ""
            if innermost == scope or (scope != "source.vok" and scope in scopes):
                passed += 1
            else:
                failures.append(f"{shown} line {line} {token!r}: scopes {scopes}, expected {scope}")
        for example, scopes in zip(examples, answer[1:]):
            name = os.path.relpath(example, ROOT)
            if scopes and "support.function.builtin.vok" not in scopes[0]:
                failures.append(f"{shown} {name}: printf has scopes {scopes[0]}")
            else:
                passed += 1

    for failure in failures:
        print("FAIL", failure)
    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
