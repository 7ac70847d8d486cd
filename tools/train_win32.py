#!/usr/bin/env python3
"""Runs the instrumented TavroW32.exe on every script of a folder under Wine,
so that it writes its profile counts (tools/build-profiled.sh).
    train_win32.py TavroW32.exe folder"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "win32"))
from wine_session import WineSession  # noqa: E402


def main():
    exe, folder = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    scripts = sorted(f for f in os.listdir(folder) if f.endswith(".vek"))
    failed = 0
    with WineSession() as session:
        for script in scripts:
            result = session.run(exe, script, cwd=folder, timeout=600)
            if result.exit_code != 0 or result.timed_out:
                print("train_win32: %s ended with %s" % (script, result.exit_code))
                failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
