#!/usr/bin/env python3
"""Runs every suite (unit, golden on the host, golden and Windows-only tests
under Wine; the host suites again on the ASan + UBSan build, when it
exists; each fuzz target briefly, from a fixed seed, when the fuzz build
exists) and ends with one summary line `N passed, M failed`. With
--sanitized only the host suites of the sanitizer build run. Longer fuzz
runs are `make check` and `make fuzz`."""
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SUMMARY = re.compile(r"^(\d+) passed, (\d+) failed$")


def run_counted(title, argv, env=None):
    """Runs a suite that ends with a summary line; returns (passed, failed).
    [env] holds variables to add to the environment."""
    print("== " + title, flush=True)
    p = subprocess.run(argv, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                       errors="replace", env=dict(os.environ, **(env or {})))
    sys.stdout.write(p.stdout)
    for line in reversed(p.stdout.splitlines()):
        m = SUMMARY.match(line.strip())
        if m:
            passed, failed = int(m.group(1)), int(m.group(2))
            if p.returncode != 0 and failed == 0:
                failed = 1
            return passed, failed
    print("%s: no summary line (exit %d)" % (title, p.returncode))
    return 0, 1


def run_unit(build="host"):
    print("== unit tests, " + build, flush=True)
    exe = os.path.join(ROOT, "build", build, "tests", "unit", "unit_tests")
    with tempfile.TemporaryDirectory() as tmp:
        report = os.path.join(tmp, "unit.json")
        p = subprocess.run([exe, "--gtest_brief=1", "--gtest_output=json:" + report], cwd=ROOT)
        try:
            with open(report) as f:
                data = json.load(f)
        except (OSError, ValueError):
            print("unit tests: no report (exit %d)" % p.returncode)
            return 0, 1
    failed = data.get("failures", 0) + data.get("errors", 0)
    passed = data.get("tests", 0) - failed - data.get("disabled", 0)
    if p.returncode != 0 and failed == 0:
        failed = 1
    print("%d passed, %d failed" % (passed, failed))
    return passed, failed


SANITIZED = os.path.join(ROOT, "build", "asan", "tavro")
FUZZERS = os.path.join(ROOT, "build", "fuzz", "tests", "fuzz")


def run_sanitized(add):
    """Unit tests, golden scripts on both paths and the walk differential on
    the ASan + UBSan build (LeakSanitizer included)."""
    env = {"ASAN_OPTIONS": "detect_leaks=1:abort_on_error=0", "UBSAN_OPTIONS": "halt_on_error=1"}
    add(run_unit("asan"))
    golden = [sys.executable, "tests/run_golden.py", "--target", "host", "--exe", SANITIZED]
    add(run_counted("golden scripts, host, sanitized", golden, env))
    add(run_counted("golden scripts, host, every evaluation walked, sanitized", golden,
                    dict(env, TAVRO_WALK="1")))
    add(run_counted("prepared against walked code, sanitized",
                    [sys.executable, "tests/host/run_walk_differential.py", "--exe", SANITIZED,
                     "--count", "100"], env))


def main():
    totals = [0, 0]

    def add(result):
        totals[0] += result[0]
        totals[1] += result[1]

    if "--sanitized" in sys.argv[1:]:
        run_sanitized(add)
        print("%d passed, %d failed" % tuple(totals))
        return 1 if totals[1] else 0

    add(run_counted("layering of the source folders", [sys.executable, "tests/layering/check_includes.py"]))
    add(run_unit())
    add(run_counted("golden scripts, host", [sys.executable, "tests/run_golden.py", "--target", "host"]))
    add(run_counted("golden scripts, host, every evaluation walked",
                    [sys.executable, "tests/run_golden.py", "--target", "host"], {"TAVRO_WALK": "1"}))
    add(run_counted("prepared against walked code, random programs",
                    [sys.executable, "tests/host/run_walk_differential.py"]))
    add(run_counted("host terminal through a pseudo-terminal", [sys.executable, "tests/host/run_pty_tests.py"]))
    add(run_counted("host resource limits", [sys.executable, "tests/host/run_resource_tests.py"]))
    add(run_counted("bind, host", [sys.executable, "tests/scripts/bind/run_bind_tests.py"]))
    add(run_counted("reference against the program's tables",
                    [sys.executable, "tests/docs/check_reference.py"]))
    add(run_counted("examples of the docs and examples/, host",
                    [sys.executable, "tests/docs/run_doc_examples.py"]))
    if os.path.exists(os.path.join(ROOT, "tests", "win32", "wine_session.py")):
        add(run_counted("golden scripts, win32 under Wine",
                        [sys.executable, "tests/run_golden.py", "--target", "win32"]))
        add(run_counted("examples of the docs and examples/, win32 under Wine",
                        [sys.executable, "tests/docs/run_doc_examples.py", "--target", "win32"]))
    if os.path.exists(os.path.join(ROOT, "tests", "win32", "run_win32_tests.py")):
        add(run_counted("Windows-only tests under Wine", [sys.executable, "tests/win32/run_win32_tests.py"]))
    if os.path.exists(SANITIZED):
        run_sanitized(add)
    if os.path.exists(os.path.join(FUZZERS, "program_fuzzer")):
        add(run_counted("fuzz targets, briefly from a fixed seed",
                        [sys.executable, "tests/fuzz/run_fuzzers.py", "--brief", "--jobs", "4"]))
    print("%d passed, %d failed" % tuple(totals))
    return 1 if totals[1] else 0


if __name__ == "__main__":
    sys.exit(main())
