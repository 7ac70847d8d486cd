#!/usr/bin/env python3
"""Writes tests/scripts/stdlib/printf_table.vek: random printf conversions
with the text the C library's snprintf gives for them (called through
ctypes), so that the golden runner checks both builds' printf against the
C library's rules. Run it again only to change the table; the seed keeps it
stable.
"""
import ctypes
import os
import random

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "scripts", "stdlib", "printf_table.vek")
CASES = 400
LIBC = ctypes.CDLL(None)


def c_format(conversion, args):
    buffer = ctypes.create_string_buffer(4096)
    n = LIBC.snprintf(buffer, ctypes.c_size_t(len(buffer)), conversion.encode(), *args)
    assert 0 <= n < len(buffer), conversion
    return buffer.raw[:n].decode("latin-1")


def literal(value):
    if value in (float("inf"), float("-inf")):
        return "(%s1e308 * 10)" % ("-" if value < 0 else "")
    if isinstance(value, float):
        text = repr(value)
        return "(%s)" % text if text.startswith("-") else text
    if isinstance(value, int):
        return "(%d)" % value if value < 0 else str(value)
    return '"%s"' % value


def conversion(rng):
    letter = rng.choice("diouxXceEfgGs")
    conversion = "%"
    for flag in "-+ #":
        if flag == "#" and letter in "dicsu":
            continue
        if rng.random() < 0.2:
            conversion += flag
    script_args, c_args = [], []
    kind = rng.randrange(3)
    if kind == 1:
        if letter not in "cs" and rng.random() < 0.3:
            conversion += "0"
        conversion += str(rng.randint(1, 25))
    elif kind == 2:
        width = rng.randint(-20, 20)
        conversion += "*"
        script_args.append(width)
        c_args.append(ctypes.c_int(width))
    if letter != "c":
        kind = rng.randrange(3)
        if kind == 1:
            conversion += "." + (str(rng.randint(0, 15)) if rng.random() < 0.8 else "")
        elif kind == 2:
            precision = rng.randint(-3, 15)
            conversion += ".*"
            script_args.append(precision)
            c_args.append(ctypes.c_int(precision))
    conversion += letter
    if letter in "di":
        value = rng.choice([rng.randint(-1000, 1000), rng.randint(-2**31 + 1, 2**31 - 1)])
        script_args.append(value)
        c_args.append(ctypes.c_int(value))
    elif letter in "ouxX":
        value = rng.choice([rng.randint(-1000, 1000), rng.randint(-2**31 + 1, 2**31 - 1)])
        script_args.append(value)
        c_args.append(ctypes.c_uint(value & 0xFFFFFFFF))
    elif letter == "c":
        value = rng.randint(33, 126)
        script_args.append(value)
        c_args.append(ctypes.c_int(value))
    elif letter == "s":
        value = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz0123456789 ._-")
                        for _ in range(rng.randint(0, 12)))
        script_args.append(value)
        c_args.append(ctypes.c_char_p(value.encode()))
    else:
        value = rng.choice([
            rng.uniform(-1e6, 1e6),
            rng.uniform(-10, 10) * 10.0 ** rng.randint(-30, 30),
            rng.randint(-1000, 1000) + 0.5,
            rng.randint(-100000, 100000) / 8.0,
            0.0,
            rng.choice([float("inf"), float("-inf")]),
        ])
        script_args.append(value)
        c_args.append(ctypes.c_double(value))
    return conversion, script_args, c_args


def main():
    rng = random.Random(20240613)
    lines = [
        "// Random printf conversions; each expected text is what the C",
        "// library's snprintf makes of the same conversion (the table is made",
        "// by tests/make_printf_table.py).",
    ]
    calls = []
    for _ in range(CASES):
        conversion, script_args, c_args = conversion(rng)
        text = c_format("[" + conversion + "]", c_args)
        lines.append("// expect: " + text)
        args = "".join(", " + literal(a) for a in script_args)
        calls.append('printf("[%s]\\n"%s);' % (conversion, args))
    with open(OUT, "w", encoding="latin-1") as f:
        f.write("\n".join(lines + calls) + "\n")


if __name__ == "__main__":
    main()
