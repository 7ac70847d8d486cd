#!/usr/bin/env python3
"""Bind tests of the host program: binds the scripts of this folder, runs
the programs written and checks their bytes, each case in a temporary
folder. Prints one line per case and a final "N passed, M failed".

    run_bind_tests.py [--exe PATH] [-k WORD]
"""
import argparse
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, HERE)

import bind_cases  # noqa: E402


class HostTarget:
    transcripts = False
    extension = ""  # host programs carry no extension
    separator = "/"

    def __init__(self, exe):
        self.interpreter = os.path.abspath(exe)

    def native(self, path):
        return path

    def run(self, exe, args, cwd, env=None, timeout=30, file_size_limit=None):
        full_env = dict(os.environ)
        full_env.pop("TAVRO_ESET", None)
        full_env.update(env or {})

        def limit():
            if file_size_limit is not None:
                # Writing past the limit fails instead of ending the process.
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))

        try:
            p = subprocess.run([exe] + list(args), cwd=cwd, env=full_env,
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout,
                               preexec_fn=limit)
        except subprocess.TimeoutExpired:
            return bind_cases.Outcome(None)
        return bind_cases.Outcome(p.returncode, p.stdout.decode("latin-1"),
                                  p.stderr.decode("latin-1"))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--exe", default=os.path.join(ROOT, "build", "host", "tavro"))
    ap.add_argument("-k", dest="word", help="run only cases whose name contains WORD")
    a = ap.parse_args()
    target = HostTarget(a.exe)
    passed = failed = 0
    for case in bind_cases.CASES + bind_cases.HOST_CASES:
        name = case.__name__
        if a.word and a.word not in name:
            continue
        folder = tempfile.mkdtemp(prefix="tavro-bind-")
        start = time.monotonic()
        try:
            case(target, folder)
        except Exception as error:
            failed += 1
            detail = str(error) if isinstance(error, AssertionError) else traceback.format_exc()
            print("FAIL %s [host]\n  %s" % (name, detail.rstrip().replace("\n", "\n  ")))
        else:
            passed += 1
            print("pass %s [host] (%.1f s)" % (name, time.monotonic() - start))
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
