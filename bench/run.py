#!/usr/bin/env python3
"""Times every workload in bench/workloads with tavro and its peers (Python,
Lua, Tcl where a version exists), alternating the interpreters in each round
so that machine drift cancels, and prints medians, the median of the
round-by-round ratios and peak memory.
With --wine it also times every workload and an empty script (the
start-up) with TavroW32.exe under Wine and with the host build in turn,
checking their output, and prints the time of the script itself against the
host build's, the ratio taken round by round against start-ups measured in
the same rounds."""
import argparse
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORK = os.path.join(ROOT, "bench", "workloads")
# Rounds of the Wine column at the least (see time_under_wine): with 7 the
# median ratio of a short workload still moved by 0.05 to 0.07 between runs
# on a loaded machine.
WINE_ROUNDS = 11
WORKLOADS = ["fib", "loop", "strings", "arrays", "sieve", "qsort", "structs", "spectral",
             "wordcount", "calls", "grid", "text", "gotos"]


def peers(tavro):
    """tavro and the peer interpreters that are installed and have workloads."""
    found = [("tavro", [tavro], ".vek"),
             ("python3", ["python3"], ".py")]
    for name, ext in (("lua5.4", ".lua"), ("tclsh", ".tcl")):
        installed = shutil.which(name) is not None
        if installed and any(f.endswith(ext) for f in os.listdir(WORK)):
            found.append((name, [name], ext))
    return found


def run_with_rusage(argv, cwd):
    """Runs argv in cwd; returns (seconds, peak RSS in KB, stdout, exit code)."""
    out_fd, out_path = tempfile.mkstemp(prefix="bench-")
    os.close(out_fd)
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.chdir(cwd)
        fd = os.open(out_path, os.O_WRONLY | os.O_TRUNC)
        os.dup2(fd, 1)
        null = os.open(os.devnull, os.O_WRONLY)
        os.dup2(null, 2)
        try:
            os.execvp(argv[0], argv)
        finally:
            os._exit(127)
    _, status, usage = os.wait4(pid, 0)
    seconds = time.perf_counter() - start
    with open(out_path, encoding="latin-1") as f:
        out = f.read()
    os.unlink(out_path)
    return seconds, usage.ru_maxrss, out, os.waitstatus_to_exitcode(status)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--wine", action="store_true")
    ap.add_argument("--tavro", default=os.path.join(ROOT, "build", "host", "tavro"),
                    help="the host program to time (another build, for a before and after)")
    ap.add_argument("--windows", default=os.path.join(ROOT, "build", "win32", "TavroW32.exe"),
                    help="the Windows program to time with --wine")
    ap.add_argument("workloads", nargs="*")
    a = ap.parse_args()
    names = a.workloads or WORKLOADS
    interpreters = peers(os.path.abspath(a.tavro))
    subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_words.py")], check=True)
    results = {}
    references = {}
    ok = True
    for w in names:
        runs = {}
        expected = None
        for r in range(a.rounds):
            order = interpreters if r % 2 == 0 else list(reversed(interpreters))
            for name, cmd, ext in order:
                script = os.path.join(WORK, w + ext)
                if not os.path.exists(script):
                    continue
                sec, rss, out, code = run_with_rusage(cmd + [os.path.basename(script)], WORK)
                runs.setdefault(name, []).append((sec, rss, out.strip(), code))
        reference = runs["python3"][0][2]
        references[w] = reference
        for name, rs in runs.items():
            for sec, rss, out, code in rs:
                if out != reference or code != 0:
                    print("%s/%s: output %r (exit %d), expected %r" % (w, name, out, code, reference))
                    ok = False
        results[w] = {n: (statistics.median(s for s, _, _, _ in rs), max(m for _, m, _, _ in rs))
                      for n, rs in runs.items()}
        # Each round ran the peers back to back, so the ratio of one round
        # sees the same machine speed on both sides.
        for peer in ("python3", "lua5.4"):
            if "tavro" in runs and peer in runs:
                pairs = zip(runs["tavro"], runs[peer])
                results[w]["tavro/" + peer] = statistics.median(t[0] / p[0] for t, p in pairs)
    cols = [n for n, _, _ in interpreters]
    print("\n%-9s" % "workload" + "".join("%11s" % c for c in cols) +
          "%10s%10s%12s" % ("t/python", "t/lua", "rss t/py"))
    ratios_py, ratios_lua = [], []
    for w in names:
        row = results[w]
        line = "%-9s" % w + "".join(("%10.3fs" % row[c][0]) if c in row else "%11s" % "-" for c in cols)
        t = row.get("tavro")
        py = row.get("python3")
        rp = row.get("tavro/python3", float("nan"))
        rl = row.get("tavro/lua5.4", float("nan"))
        rm = t[1] / py[1] if t and py else float("nan")
        ratios_py.append(rp)
        ratios_lua.append(rl)
        print(line + "%10.2f%10.2f%12.2f" % (rp, rl, rm))

    def geomean(xs):
        xs = [x for x in xs if x == x and x > 0]
        return math.exp(sum(math.log(x) for x in xs) / len(xs)) if xs else float("nan")

    print("geometric mean: %.2f x python3, %.2f x lua5.4" % (geomean(ratios_py), geomean(ratios_lua)))
    if a.wine:
        ok = time_under_wine(a.rounds, names, references, os.path.abspath(a.tavro),
                             os.path.abspath(a.windows)) and ok
    return 0 if ok else 1


def time_under_wine(rounds, names, references, host_exe, exe):
    """Times every workload with TavroW32.exe under Wine and with the host
    build, the two in turn, and an empty script on both programs. The
    in-script time is a run less the empty script's run of the same
    program, so Wine's window set-up (reported beside it as the start-up)
    is not counted; the ratio is taken round by round, as the machine's
    speed drifts. False when an output is wrong."""
    sys.path.insert(0, os.path.join(ROOT, "tests", "win32"))
    from wine_session import WineSession
    ok = True
    # The start-up is most of a short workload's run under Wine, and
    # varies by tens of milliseconds with the machine's load: it is taken
    # again in every round, beside the workload, and at least this often.
    count = max(rounds, WINE_ROUNDS)
    with tempfile.TemporaryDirectory(prefix="bench-") as empty_dir, WineSession() as session:
        with open(os.path.join(empty_dir, "empty.vek"), "w") as f:
            f.write("main()\n{\n}\n")

        def wine_run(script, cwd, expected):
            nonlocal ok
            start = time.perf_counter()
            r = session.run(exe, script, cwd=cwd, timeout=300)
            seconds = time.perf_counter() - start
            if r.exit_code != 0 or r.transcript.strip() != expected:
                print("wine %s: transcript %r (exit %r), expected %r"
                      % (script, r.transcript, r.exit_code, expected))
                ok = False
            return seconds

        def host_run(script, cwd, expected):
            nonlocal ok
            seconds, _, out, code = run_with_rusage([host_exe, script], cwd)
            if code != 0 or out.strip() != expected:
                print("host %s: output %r (exit %d), expected %r" % (script, out, code, expected))
                ok = False
            return seconds

        def round_of(script, cwd, expected, r):
            """(host empty, host, wine empty, wine) times of one round, the
            programs taking turns first."""
            runs = [lambda: host_run("empty.vek", empty_dir, ""),
                    lambda: host_run(script, cwd, expected),
                    lambda: wine_run("empty.vek", empty_dir, ""),
                    lambda: wine_run(script, cwd, expected)]
            order = [0, 1, 2, 3] if r % 2 == 0 else [2, 3, 0, 1]
            times = [0.0] * 4
            for i in order:
                times[i] = runs[i]()
            return times

        # A session's first start loads what later starts find loaded.
        wine_run("empty.vek", empty_dir, "")
        rows = []
        wine_starts, host_starts = [], []
        for w in names:
            times = [round_of(w + ".vek", WORK, references.get(w, ""), r) for r in range(count)]
            # Each workload's start-ups are the medians of its own rounds'.
            host_start = statistics.median(t[0] for t in times)
            wine_start = statistics.median(t[2] for t in times)
            host_starts += [t[0] for t in times]
            wine_starts += [t[2] for t in times]
            host = statistics.median(t[1] for t in times) - host_start
            wine = statistics.median(t[3] for t in times) - wine_start
            ratios = [(t[3] - wine_start) / (t[1] - host_start) for t in times
                      if t[1] > host_start]
            rows.append((w, wine, host, statistics.median(ratios) if ratios else float("nan"),
                         wine_start))
        print("\nwine start-up %.3fs (host %.3fs), not counted below"
              % (statistics.median(wine_starts), statistics.median(host_starts)))
        print("%-9s%12s%12s%10s%12s" % ("workload", "wine", "host", "w/h", "start-up"))
        worst = 0.0
        for w, wine, host, ratio, wine_start in rows:
            worst = max(worst, ratio)
            print("%-9s%11.3fs%11.3fs%10.2f%11.3fs" % (w, wine, host, ratio, wine_start))
        print("wine in-script time: at most %.2f x the host build's" % worst)
    return ok


if __name__ == "__main__":
    sys.exit(main())
