#!/usr/bin/env python3
"""Runs every libFuzzer target of build/fuzz for a while, each from a seed
corpus made from the golden scripts, and ends with the summary line
`N passed, M failed` (a target passes when it found nothing; with
--keep-going, every kept crash and timeout is run again alone, and one that
turns out a legal request for too much memory, or does not fail again, is
counted but does not fail the target). What a target finds is kept in
build/fuzz/findings/TARGET/.

  run_fuzzers.py [--seconds N | --brief] [--keep-going] [--jobs J] [--build DIR]
                 [--work DIR] [TARGET...]

With --jobs, J targets run at the same time (a long run on a machine with
cores to spare).
"""
import argparse
import concurrent.futures
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPTS = os.path.join(ROOT, "tests", "scripts")
TARGETS = ["frontend", "program", "bound_code", "environment", "format", "parse_literal",
           "data_description"]
SEP = b"\xff"
# Seconds one input may take. A whole program can legally take long: an
# access through 255 dimensions raises a tree of rows at every subscript
# (about 30 s on the sanitized build for the dimension-limit test with
# other subscripts); a loop without end meets the statement budget.
TIMEOUTS = {"program": 60, "bound_code": 60}
LITERAL = re.compile(rb'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)+\'|\b0[xX][0-9a-fA-F]+\b|\b\d+(?:\.\d*)?(?:[eE][-+]?\d+)?\b')


# Scripts that reach past 2^31 elements on purpose: they end the process
# with 0003 or take gigabytes, which a fuzz run reports as a finding.
LIMITS = os.path.join(SCRIPTS, "limits")


def scripts():
    return sorted(p for p in glob.glob(os.path.join(SCRIPTS, "**", "*.vek"), recursive=True)
                  if not p.startswith(LIMITS + os.sep))


def literals():
    found = set()
    for path in scripts():
        with open(path, "rb") as f:
            found.update(LITERAL.findall(f.read()))
    return sorted(found)


def unquote(literal):
    return literal[1:-1] if literal[:1] == b'"' else literal


def write_seeds(folder, seeds):
    os.makedirs(folder, exist_ok=True)
    for k, seed in enumerate(seeds):
        with open(os.path.join(folder, "seed%05d" % k), "wb") as f:
            f.write(seed)


def make_corpora(build, corpus):
    """The seeds of every target under [corpus]/TARGET."""
    texts = []
    for path in scripts():
        with open(path, "rb") as f:
            texts.append(f.read())
    lits = literals()
    values = [b"12", b"-7", b"2.5", b'"ab"', b"'x'", b"0x41", b"1e300"]
    formats = [unquote(l) for l in lits if b"%" in l and l[:1] == b'"']
    seeds = {
        "frontend": [b"\x00" + t for t in texts],
        "program": texts,
        "parse_literal": lits,
        "environment": [b"=" + l for l in lits] + [
            b".A=1\n.B=\"x\"", b"[0]=1\n[1]=2", b".S.T[2]=3.5", b"=\"a\\\"b\"", b"[-1]=0",
            # Strings that spell a literal: written bare, they read back as it.
            b"=\".22\"", b"=\"\\\"12\\\"\""],
        "format": [f + SEP + b"12 ab 3.5 xyz" + SEP + SEP.join(values) for f in formats],
        "data_description": [
            bytes([bits]) + d + SEP + v + SEP + b"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a" + SEP + o
            for bits in (0x1F, 0x3F, 0x0B)
            for d, v in ((b"d = UWORD16", b"v = 0x1234"), (b"d = FLOAT64", b"v = 2.5"),
                         (b"d = SWORD24", b"v = -5"), (b"d = 4", b'v = "abcd"'),
                         (b"d.a = UWORD8; d._f = 2; d.b = FLOAT32", b"v.a = 7; v.b = 1.5"),
                         (b"d.s.t = SWORD32; d.u = FLOAT80", b"v.s.t = -9; v.u = 3.25"))
            for o in (b"0", b"1", b"-1")],
    }
    for name, items in seeds.items():
        write_seeds(os.path.join(corpus, name), items)
    stream_dir = os.path.join(corpus, "bound_code")
    os.makedirs(stream_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run([os.path.join(build, "bound_code_seeds"), stream_dir] + scripts(),
                       cwd=scratch, stdout=subprocess.DEVNULL, check=True)


# Executions of each target in a brief run (about ten seconds each here).
BRIEF_RUNS = {"frontend": 2000, "program": 150, "bound_code": 2000, "environment": 10000,
              "format": 40000, "parse_literal": 40000, "data_description": 1500}


def fuzz_flags(name, seconds, keep_going, brief):
    """libFuzzer's flags for one run. A brief run is the same every time
    (a fixed seed and number of executions), so that the whole suite can
    hold it. Otherwise the run is timed and in fork mode: a script may ask
    for gigabytes legally (a huge span or field), and such an input is
    counted and kept while the run goes on; crashes, hangs, leaks and
    undefined behaviour end it, or with keep_going are all collected and
    fail the run at its end."""
    if brief:
        return ["-seed=1", "-runs=%d" % BRIEF_RUNS[name]]
    go_on = "1" if keep_going else "0"
    return ["-fork=1", "-ignore_ooms=1", "-ignore_timeouts=" + go_on,
            "-ignore_crashes=" + go_on, "-max_total_time=%d" % seconds]


def classify(exe, name, artifact):
    """What one kept crash or timeout is, found by running it again alone
    with more time: a legal request for more memory than the run allows
    (the sanitizer's allocator refusing a single huge block, or the memory
    limit reached slowly), an input that no longer fails (fork mode can
    keep an empty one when a child dies between inputs), or a real fault."""
    with tempfile.TemporaryDirectory() as scratch:
        try:
            p = subprocess.run([exe, "-runs=1", "-timeout=%d" % (3 * TIMEOUTS.get(name, 10)),
                                "-rss_limit_mb=4096", artifact], cwd=scratch,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               errors="replace", env=dict(os.environ, ASAN_OPTIONS="detect_leaks=1"),
                               timeout=6 * TIMEOUTS.get(name, 10) + 60)
        except subprocess.TimeoutExpired:
            return "hang"
    out = p.stdout
    if p.returncode == 0:
        return "not reproduced"
    if ("allocator is out of memory" in out or "allocation-size-too-big" in out
            or "libFuzzer: out-of-memory" in out):
        return "out of memory"
    if "libFuzzer: timeout" in out:
        return "hang"
    return "crash"


def triage(exe, name, findings, since):
    """Counts of each kind among the crashes and timeouts kept since [since],
    and whether any is a real fault."""
    kinds = {}
    for path in sorted(glob.glob(os.path.join(findings, "crash-*")) +
                       glob.glob(os.path.join(findings, "timeout-*"))):
        if os.path.getmtime(path) < since:
            continue
        kind = classify(exe, name, path)
        kinds[kind] = kinds.get(kind, 0) + 1
        if kind in ("crash", "hang"):
            print("%s %s: %s" % (name, kind, path), flush=True)
    text = ", ".join("%d %s" % (n, k) for k, n in sorted(kinds.items()))
    return text, bool(kinds.get("crash") or kinds.get("hang"))


def run_target(build, name, seconds, corpus, findings, keep_going=False, brief=False):
    exe = os.path.join(build, name + "_fuzzer")
    started = time.time()
    work = os.path.join(corpus, name + ".work")  # what this run adds
    if brief:
        shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work, exist_ok=True)
    os.makedirs(findings, exist_ok=True)
    argv = ([exe] + fuzz_flags(name, seconds, keep_going, brief) +
            ["-timeout=%d" % TIMEOUTS.get(name, 10), "-rss_limit_mb=4096", "-max_len=8192",
             "-print_final_stats=1", "-artifact_prefix=" + findings + "/",
             work, os.path.join(corpus, name)])
    if name in ("frontend", "program"):
        argv.insert(1, "-dict=" + os.path.join(ROOT, "tests", "fuzz", "frontend.dict"))
    # Scripts may write files: each target runs in a folder of its own.
    with tempfile.TemporaryDirectory() as scratch:
        p = subprocess.run(argv, cwd=scratch, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           text=True, errors="replace",
                           env=dict(os.environ, ASAN_OPTIONS="detect_leaks=1"))
    out = p.stdout
    status = re.findall(r"^#(\d+): cov: (\d+) ft: (\d+) .*oom/timeout/crash: (\d+)/(\d+)/(\d+)",
                        out, re.M)
    runs, cov, ft, ooms, timeouts, crashes = status[-1] if status else ("?",) * 6
    if brief:
        done = re.findall(r"^#(\d+)\s+(?:DONE|INITED|NEW|REDUCE|pulse)\s+cov: (\d+) ft: (\d+)",
                          out, re.M)
        runs, cov, ft = done[-1] if done else ("?", "?", "?")
        detail = "%s executions, cov %s ft %s" % (runs, cov, ft)
    else:
        detail = "%s executions, cov %s ft %s, %s out-of-memory inputs kept" % (
            runs, cov, ft, ooms)
    if keep_going:
        detail += ", %s timeouts, %s crashes" % (timeouts, crashes)
    found = False
    legal_only = False
    if keep_going and (timeouts, crashes) != ("0", "0"):
        kinds, found = triage(exe, name, findings, started)
        detail += " (found again alone: %s)" % kinds
        legal_only = not found
    if (p.returncode == 0 or legal_only) and not found:
        took = "" if brief else " in %d s" % seconds
        print("PASS %s: %s%s" % (name, detail, took), flush=True)
        return True
    tail = "\n".join(l for l in out.splitlines() if "ERROR" in l or "SUMMARY" in l or "#0 " in l
                     or "Test unit written" in l)
    print("FAIL %s (exit %d): %s\n%s" % (name, p.returncode, detail, tail or out[-3000:]), flush=True)
    return False


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seconds", type=int, default=20)
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "fuzz", "tests", "fuzz"))
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--brief", action="store_true",
                    help="a fixed number of executions from a fixed seed, the same every time")
    ap.add_argument("--keep-going", action="store_true",
                    help="collect every finding in a long run instead of ending at the first")
    ap.add_argument("--work", default=os.path.join(ROOT, "build", "fuzz"),
                    help="where the corpora and findings go")
    ap.add_argument("targets", nargs="*")
    a = ap.parse_args()
    corpus = os.path.join(a.work, "corpus")
    findings = os.path.join(a.work, "findings")
    for name in TARGETS:
        shutil.rmtree(os.path.join(corpus, name), ignore_errors=True)
    make_corpora(a.build, corpus)
    names = a.targets or TARGETS
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        results = list(pool.map(
            lambda name: run_target(a.build, name, a.seconds, corpus,
                                    os.path.join(findings, name), a.keep_going, a.brief), names))
    passed = results.count(True)
    failed = len(results) - passed
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
