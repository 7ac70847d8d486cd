#!/usr/bin/env python3
"""Writes the generated parts of docs/reference.md from the program's own
tables (printed by build/host/tools/reference_tables/reference_tables):
one heading per built-in function under its library with the argument
counts, the constants with their values, the messages with their texts.
Everything written by hand is kept: the text under a function's counts
line, and the cause after " | " in a message's row.

    make_reference.py [--tables FILE] [--out docs/reference.md]
"""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DUMP = os.path.join(ROOT, "build", "host", "tools", "reference_tables", "reference_tables")
REFERENCE = os.path.join(ROOT, "docs", "reference.md")

FUNCTION_HEADING = re.compile(r"^### `([A-Za-z_][A-Za-z_0-9]*)`$")
LIBRARY_HEADING = re.compile(r"^## Library: (.+)$")
COUNTS_LINE = re.compile(r"^\*Arguments: (.+)\.\*$")
CONSTANT_ROW = re.compile(r"^\| `([^`]+)` \| (.+) \| `(.*)` \|$")
MESSAGE_ROW = re.compile(r"^\| (\d+) \| `(.*)` \|(.*)\|$")
NO_PROSE = "(Not described yet.)"

INTRO = """# TavroW32 reference

Every built-in function by library, every constant and every message. The
lists (names, argument counts, values, message texts) are written by
`tools/make_reference.py` from the program's own tables, and a test checks
them against the program both ways; the descriptions are written by hand.
The language itself is described in [the guide](guide.md).

In the argument lists, `[x]` is an optional argument and `...` any number
more. An argument written `&x` is a variable the function writes into.
"""


def read_tables(path=None):
    """The tables as {"functions": [(library, name, min, max)],
    "constants": [(library, name, text)], "messages": [(index, text)]}."""
    if path:
        with open(path) as f:
            text = f.read()
    else:
        text = subprocess.run([DUMP], stdout=subprocess.PIPE, check=True, text=True).stdout
    tables = {"functions": [], "constants": [], "messages": []}
    for line in text.splitlines():
        fields = line.split("\t")
        if fields[0] == "function":
            tables["functions"].append((fields[1], fields[2], int(fields[3]), int(fields[4])))
        elif fields[0] == "constant":
            tables["constants"].append((fields[1], fields[2], fields[3]))
        elif fields[0] == "message":
            tables["messages"].append((int(fields[1]), fields[2]))
    return tables


def counts_text(low, high):
    """The argument counts as the reference writes them."""
    if high < 0:
        return "%d or more" % low
    if low == high:
        return "%d" % low
    return "%d to %d" % (low, high)


def markdown_code(text):
    """[text] inside a code span of a table cell."""
    return text.replace("|", "\\|")


def parse_reference(text):
    """What a reference holds: {"functions": {name: (library, counts)},
    "prose": {name: text}, "constants": {name: (library, value)},
    "messages": {index: text}, "causes": {index: text}}."""
    found = {"functions": {}, "prose": {}, "constants": {}, "messages": {}, "causes": {}}
    library, current, prose = None, None, []

    def end_function():
        if current:
            found["prose"][current] = "\n".join(prose).strip("\n")

    lines = text.splitlines()
    for k, line in enumerate(lines):
        m = LIBRARY_HEADING.match(line)
        if m or line.startswith("## ") or line.startswith("# "):
            end_function()
            current, prose = None, []
            library = m.group(1) if m else None
            continue
        m = FUNCTION_HEADING.match(line)
        if m and library:
            end_function()
            current, prose = m.group(1), []
            counts = None
            if k + 2 < len(lines):
                c = COUNTS_LINE.match(lines[k + 2])
                counts = c.group(1) if c else None
            found["functions"][current] = (library, counts)
            continue
        if current:
            if not COUNTS_LINE.match(line):
                prose.append(line)
            continue
        m = CONSTANT_ROW.match(line)
        if m:
            found["constants"][m.group(1)] = (m.group(2), m.group(3).replace("\\|", "|"))
            continue
        m = MESSAGE_ROW.match(line)
        if m:
            found["messages"][int(m.group(1))] = m.group(2).replace("\\|", "|")
            found["causes"][int(m.group(1))] = m.group(3).strip()
    end_function()
    return found


def generate(tables, old):
    """The reference text: [tables] with the hand-written parts of [old]."""
    out = [INTRO]
    libraries = []
    for library, _, _, _ in tables["functions"]:
        if library not in libraries:
            libraries.append(library)
    out.append("## Contents\n")
    for library in libraries:
        anchor = "library-" + re.sub(r"[^a-z0-9 -]", "", library.lower()).replace(" ", "-")
        out.append("- [%s](#%s)" % (library, anchor))
    out.append("- [Constants](#constants)\n- [Messages](#messages)\n")
    for library in libraries:
        out.append("## Library: %s\n" % library)
        for lib, name, low, high in tables["functions"]:
            if lib != library:
                continue
            out.append("### `%s`\n" % name)
            out.append("*Arguments: %s.*\n" % counts_text(low, high))
            out.append((old["prose"].get(name) or NO_PROSE) + "\n")
    out.append("## Constants\n")
    out.append("Names the preprocessor replaces by their value, in every "
               "script (`#define` can add more).\n")
    out.append("| Name | Library | Value |\n|---|---|---|")
    for library, name, value in tables["constants"]:
        out.append("| `%s` | %s | `%s` |" % (name, library, markdown_code(value)))
    out.append("\n## Messages\n")
    out.append("The program's texts by their entry in the message table. An "
               "error's text starts with its four-digit number; `%s`, `%d` "
               "and the like are filled in where it is shown. The last column "
               "says what usually causes it.\n")
    out.append("| Entry | Text | Usual cause |\n|---|---|---|")
    for index, text in tables["messages"]:
        cause = old["causes"].get(index, "")
        out.append("| %d | `%s` | %s |" % (index, markdown_code(text), cause))
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tables", help="a saved dump instead of running the program")
    parser.add_argument("--out", default=REFERENCE)
    args = parser.parse_args()
    tables = read_tables(args.tables)
    old_text = ""
    if os.path.exists(args.out):
        with open(args.out) as f:
            old_text = f.read()
    text = generate(tables, parse_reference(old_text))
    with open(args.out, "w") as f:
        f.write(text)
    undescribed = sum(1 for line in text.splitlines() if line == NO_PROSE)
    print("%s: %d functions, %d constants, %d messages; %d functions not described yet"
          % (os.path.relpath(args.out, ROOT), len(tables["functions"]), len(tables["constants"]),
             len(tables["messages"]), undescribed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
