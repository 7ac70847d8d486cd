#!/usr/bin/env python3
"""Runs the tests that need Wine: every test_* function of tests/win32/
test_*.py, in file order, each with the session it asks for. Prints one
line per test and a final "N passed, M failed"; the exit status is 1 when
anything failed.

    run_win32_tests.py [--no-build] [-k WORD] [--list]

The Windows program and the helpers are built first (the win32 preset). A
test function takes a WineSession; the session is shared unless the
function sets own_session = True (tests that type keys need a display of
their own). A test may return a note, printed after its name.
"""
import argparse
import glob
import importlib
import inspect
import os
import signal
import subprocess
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

from wine_session import WineSession  # noqa: E402

TEST_TIME_LIMIT = 600  # seconds; every wait inside a test has its own limit


class TestTimeout(Exception):
    pass


def build():
    if not os.path.exists(os.path.join(ROOT, "build", "win32", "CMakeCache.txt")):
        subprocess.run(["cmake", "--preset", "win32"], cwd=ROOT, check=True,
                       stdout=subprocess.DEVNULL)
    jobs = str(os.cpu_count() or 2)
    subprocess.run(["cmake", "--build", "--preset", "win32", "-j", jobs], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)


def collect(word):
    tests = []
    for path in sorted(glob.glob(os.path.join(HERE, "test_*.py"))):
        module = importlib.import_module(os.path.splitext(os.path.basename(path))[0])
        for name, value in vars(module).items():  # definition order
            if name.startswith("test_") and inspect.isfunction(value):
                full = "%s.%s" % (module.__name__, name)
                if word is None or word in full:
                    tests.append((full, value))
    return tests


def run_one(function, shared):
    def expire(signum, frame):
        raise TestTimeout("took longer than %d s" % TEST_TIME_LIMIT)

    previous = signal.signal(signal.SIGALRM, expire)
    signal.alarm(TEST_TIME_LIMIT)
    try:
        if getattr(function, "own_session", False):
            with WineSession() as session:
                return function(session)
        return function(shared())
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGALRM, previous)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--no-build", action="store_true", help="use the programs as built")
    parser.add_argument("-k", dest="word", help="run only tests whose name contains WORD")
    parser.add_argument("--list", action="store_true", help="list the tests and stop")
    args = parser.parse_args()
    tests = collect(args.word)
    if args.list:
        for name, _ in tests:
            print(name)
        return 0
    if not args.no_build:
        try:
            build()
        except (OSError, subprocess.CalledProcessError) as error:
            print("FAIL build of the win32 preset: %s" % error)
            print("0 passed, 1 failed")
            return 1

    passed = failed = 0
    session = None

    def shared():
        nonlocal session
        if session is None:
            session = WineSession()
            session.__enter__()
        return session

    try:
        for name, function in tests:
            start = time.monotonic()
            try:
                note = run_one(function, shared)
            except KeyboardInterrupt:
                raise
            except Exception as error:  # a failed check or a broken session
                failed += 1
                detail = str(error) or type(error).__name__
                if not isinstance(error, AssertionError):
                    detail = traceback.format_exc().rstrip()
                print("FAIL %s (%.1f s)\n  %s" % (name, time.monotonic() - start,
                                                  detail.replace("\n", "\n  ")), flush=True)
                if not isinstance(error, AssertionError) and session is not None:
                    # The shared session may be what broke: start afresh.
                    session.__exit__(None, None, None)
                    session = None
                continue
            passed += 1
            suffix = " - %s" % note if note else ""
            print("pass %s (%.1f s)%s" % (name, time.monotonic() - start, suffix), flush=True)
    finally:
        if session is not None:
            session.__exit__(None, None, None)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
