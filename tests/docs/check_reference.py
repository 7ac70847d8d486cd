#!/usr/bin/env python3
"""Compares docs/reference.md with the program's own tables both ways:
every function (with its library and argument counts), constant (with its
value) and message (with its text) of the program is in the reference, and
the reference names none the program lacks. Prints each difference and a
final "N passed, M failed", one check per list and direction.

    check_reference.py [--tables FILE] [--reference FILE]
"""
import argparse
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import make_reference  # noqa: E402


def compare(title, program, reference, results):
    """One check each way between two {key: value} maps; a value that
    differs counts against the first check."""
    missing = sorted(k for k in program if k not in reference)
    wrong = sorted(k for k in program if k in reference and reference[k] != program[k])
    extra = sorted(k for k in reference if k not in program)
    problems = ["missing from the reference: %s" % k for k in missing]
    problems += ["differs: %s: program %r, reference %r" % (k, program[k], reference[k])
                 for k in wrong]
    results.append(("%s of the program are in the reference" % title, problems))
    results.append(("%s of the reference are in the program" % title,
                    ["not in the program: %s" % k for k in extra]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tables")
    parser.add_argument("--reference", default=make_reference.REFERENCE)
    args = parser.parse_args()
    tables = make_reference.read_tables(args.tables)
    with open(args.reference) as f:
        found = make_reference.parse_reference(f.read())
    results = []
    compare("functions",
            {name: (lib, make_reference.counts_text(low, high))
             for lib, name, low, high in tables["functions"]},
            found["functions"], results)
    compare("constants", {name: (lib, value) for lib, name, value in tables["constants"]},
            found["constants"], results)
    compare("messages", dict(tables["messages"]), found["messages"], results)
    # "?": a library the table dump registers only through the full list.
    results.append(("every function and constant has its library's name",
                    ["no library name: %s" % e[1] for e in tables["functions"] + tables["constants"]
                     if e[0] == "?"]))
    failed = 0
    for title, problems in results:
        print(("FAIL " if problems else "ok   ") + title)
        for p in problems:
            print("     " + p)
        failed += 1 if problems else 0
    print("%d passed, %d failed" % (len(results) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
