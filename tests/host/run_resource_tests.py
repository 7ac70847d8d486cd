#!/usr/bin/env python3
"""Runs the host program `tavro` where resources run out: under a limit on
its address space (as `ulimit -v` sets it) a growing array, a huge byte
array and string building end with the fatal 0003 and exit code 255, never
a signal; and a script that prints without end keeps its memory. Ends with
one line `N passed, M failed`."""
import os
import resource
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TAVRO = os.path.join(ROOT, "build", "host", "tavro")
OUT_OF_MEMORY = "0003: Insufficient Memory to continue operation."

# Room for the interpreter thread's 256 MB stack and a few hundred MB more.
ADDRESS_LIMIT = 640 << 20

EXHAUSTION = [
    ("growing_array", "a[0] = 0;\nfor (i = 0; ; i++) a[i] = i;\n", ""),
    ("huge_byte_array",
     'b = "";\nprintf("asking\\n");\nBLObSize(b, 1500000000);\nprintf("got it\\n");\n',
     "asking\n"),
    ("string_building", 's = "0123456789";\nfor (;;) strcat(s, s);\n', ""),
    ("growing_structure",
     'for (i = 0; ; i++) { n = ""; sprintf(n, "m%d", i); StructureMember(s, n) = i; }\n', ""),
]

PRINTING = 'for (i = 0; ; i++) printf("line %d of a run that never ends\\n", i);\n'
PRINT_SECONDS = 6
RSS_GROWTH_LIMIT_KB = 1024  # between the first and the last second


def limit_address_space():
    resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_LIMIT, ADDRESS_LIMIT))


def run_exhaustion(folder, name, script, output):
    path = os.path.join(folder, name + ".vek")
    with open(path, "w") as f:
        f.write(script)
    started = time.monotonic()
    p = subprocess.run([TAVRO, path], capture_output=True, text=True, timeout=120,
                       preexec_fn=limit_address_space)
    seconds = time.monotonic() - started
    problems = []
    if p.returncode != 255:
        problems.append("exit %d (a negative one is a signal)" % p.returncode)
    if p.stderr != OUT_OF_MEMORY + "\n":
        problems.append("messages %r" % p.stderr[-300:])
    if p.stdout != output:
        problems.append("output %r" % p.stdout[-300:])
    return problems, "%.1f s" % seconds


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def run_printing(folder):
    path = os.path.join(folder, "printing.vek")
    with open(path, "w") as f:
        f.write(PRINTING)
    p = subprocess.Popen([TAVRO, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    read = [0]

    def drain():
        while True:
            chunk = p.stdout.read(1 << 16)
            if not chunk:
                return
            read[0] += len(chunk)

    reader = threading.Thread(target=drain, daemon=True)
    reader.start()
    samples = []
    try:
        for _ in range(PRINT_SECONDS):
            time.sleep(1)
            samples.append((resident_kb(p.pid), read[0]))
    finally:
        p.kill()  # our own child, by its handle
        p.wait()
        reader.join(5)
    problems = []
    growth = samples[-1][0] - samples[0][0]
    if growth > RSS_GROWTH_LIMIT_KB:
        problems.append("resident memory grew %d KB: %r" % (growth, samples))
    if not samples[-1][1] > samples[-2][1] > samples[0][1]:
        problems.append("output stopped: %r" % samples)
    return problems, "RSS %s KB, %d MB printed" % (
        " ".join(str(s[0]) for s in samples), read[0] >> 20)


def main():
    passed = failed = 0
    with tempfile.TemporaryDirectory() as folder:
        cases = [(name, lambda n=name, s=script, o=output: run_exhaustion(folder, n, s, o))
                 for name, script, output in EXHAUSTION]
        cases.append(("printing_without_end_keeps_its_memory", lambda: run_printing(folder)))
        for name, run in cases:
            problems, figures = run()
            if problems:
                failed += 1
                print("FAIL %s: %s" % (name, "; ".join(problems)))
            else:
                passed += 1
                print("pass %s (%s)" % (name, figures))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
