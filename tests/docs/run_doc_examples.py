#!/usr/bin/env python3
"""Runs the examples of the documentation and compares what they print with
what the text shows, so the docs cannot drift from the program.

- In docs/*.md, a fenced block ```vek directly followed (blank lines
  apart) by a fenced block ```output is a runnable example: the code is
  saved as example.vek in a fresh directory and run there; the output block
  holds its standard output followed by its messages (standard error), with
  that directory's path left out. ```output exit=N expects exit code N
  (default 0).
- A script in examples/ with a header line "// Output:" is run from the
  repository's root with the arguments of its "// Args:" line; the
  "// | " lines after "// Output:" are its expected output, and
  "// Exit: N" its exit code. "// Target: win32" marks a script for the
  Windows program, which is not run here.

Prints one line per failing example and a final "N passed, M failed".

    run_doc_examples.py [--program PATH] [-k WORD]
"""
import argparse
import glob
import os
import re
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAM = os.path.join(ROOT, "build", "host", "tavro")
FENCE = re.compile(r"^```(\w*)(.*)$")
TIMEOUT = 30


class Example:
    def __init__(self, where, code=None, script=None, args=(), expected="", exit_code=0):
        self.where, self.code, self.script = where, code, script
        self.args, self.expected, self.exit_code = list(args), expected, exit_code


def markdown_examples(path):
    """The runnable examples of one markdown file."""
    lines = open(path).read().splitlines()
    blocks = []  # dicts: kind, options, first (fence line), last (closing line), text
    k = 0
    while k < len(lines):
        m = FENCE.match(lines[k])
        if not m:
            k += 1
            continue
        first = k
        k += 1
        while k < len(lines) and lines[k] != "```":
            k += 1
        body = lines[first + 1:k]
        blocks.append({"kind": m.group(1), "options": m.group(2).strip(), "first": first,
                       "last": k, "text": "".join(line + "\n" for line in body)})
        k += 1
    examples = []
    for code, out in zip(blocks, blocks[1:]):
        if code["kind"] != "vek" or out["kind"] != "output":
            continue
        if any(line.strip() for line in lines[code["last"] + 1:out["first"]]):
            continue
        m = re.match(r"exit=(\d+)", out["options"])
        examples.append(Example("%s:%d" % (os.path.relpath(path, ROOT), code["first"] + 1),
                                code=code["text"], expected=out["text"],
                                exit_code=int(m.group(1)) if m else 0))
    return examples


def script_example(path):
    """The example a script's header describes, or None."""
    args, expected, exit_code, in_output = [], None, 0, False
    for line in open(path).read().splitlines():
        if not line.startswith("//"):
            break
        text = line[2:].strip()
        if in_output and line.startswith("// |"):
            expected += line[5:] + "\n"
            continue
        in_output = False
        if text.startswith("Target:") and text.split(":", 1)[1].strip() != "host":
            return None
        if text.startswith("Args:"):
            args = shlex.split(text.split(":", 1)[1])
        elif text.startswith("Exit:"):
            exit_code = int(text.split(":", 1)[1])
        elif text == "Output:":
            expected, in_output = "", True
    if expected is None:
        return None
    return Example(os.path.relpath(path, ROOT), script=os.path.relpath(path, ROOT), args=args,
                   expected=expected, exit_code=exit_code)


def run(program, example):
    """(ok, explanation)."""
    with tempfile.TemporaryDirectory() as tmp:
        if example.code is not None:
            with open(os.path.join(tmp, "example.vek"), "w") as f:
                f.write(example.code)
            argv, cwd = [program, "example.vek"], tmp
        else:
            argv, cwd = [program, example.script] + example.args, ROOT
        try:
            p = subprocess.run(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            return False, "no end after %d s" % TIMEOUT
    text = (p.stdout + p.stderr).decode("latin-1").replace(tmp + os.sep, "")
    if text != example.expected:
        return False, "output differs:\n--- shown\n%s--- printed\n%s---" % (example.expected, text)
    if p.returncode != example.exit_code:
        return False, "exit code %d, shown %d" % (p.returncode, example.exit_code)
    return True, ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=PROGRAM)
    parser.add_argument("-k", default="")
    args = parser.parse_args()
    examples = []
    for path in sorted(glob.glob(os.path.join(ROOT, "docs", "*.md"))):
        examples += markdown_examples(path)
    for path in sorted(glob.glob(os.path.join(ROOT, "examples", "*.vek"))):
        e = script_example(path)
        if e:
            examples.append(e)
    passed = failed = 0
    for e in examples:
        if args.k not in e.where:
            continue
        ok, why = run(args.program, e)
        if ok:
            passed += 1
        else:
            failed += 1
            print("FAIL %s: %s" % (e.where, why))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
