#!/usr/bin/env python3
"""Writes workloads/words.txt, the text of the wordcount workload: 5 MB of
lines of lower-case words drawn from a 50,000-word vocabulary, the common
ones far more often than the rare, the same bytes on every run."""
import os
import sys

SIZE = 5 * 1024 * 1024


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "workloads", "words.txt")
    if os.path.exists(path) and os.path.getsize(path) >= SIZE:
        return 0
    seed = 2027

    def rand():
        nonlocal seed
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        return seed >> 8

    vocabulary = []
    for _ in range(50000):
        vocabulary.append("".join(chr(97 + rand() % 26) for _ in range(3 + rand() % 8)))
    out, size, line = [], 0, []
    while size < SIZE:
        word = vocabulary[rand() % (1 + rand() % len(vocabulary))]
        line.append(word)
        if len(line) == 12:
            text = " ".join(line) + "\n"
            out.append(text)
            size += len(text)
            line = []
    with open(path, "w") as f:
        f.write("".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
