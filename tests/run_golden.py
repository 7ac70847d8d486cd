#!/usr/bin/env python3
"""Golden script tests: runs each .vek under tests/scripts against the host
program or, under Wine, the Windows program, and compares what it printed,
the message texts and the exit code with the directives in the script.

Directives (comment lines anywhere in the script):
  // expect: TEXT          a line of standard output
  // expect-message: TEXT  a message text (standard error on the host, a
                           message box under Wine), followed by a line feed
  // expect-echo: TEXT     a line of standard output that echoes typed input:
                           under Wine the stdin lines are typed into the
                           console window, which echoes them; the host reads
                           them from a pipe, which is not typing, and shows
                           nothing
  // expect-exit: N        the exit code (default 0)
  // args: TEXT            appended to the command line after the script
  // cmdline: TEXT         the whole command line instead ({FILE}: the script)
  // stdin: TEXT           a line of standard input
  // env: NAME=VALUE       an environment variable for the run
  // target: host|win32    run on that target only
A sidecar NAME.stdout holds the exact standard output instead of expect lines.
Message texts are compared with the script's folder replaced by {DIR}/.
Under Wine, output and messages arrive interleaved in one transcript, so the
expect and expect-message lines are compared in the order they are written.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DIRECTIVE = re.compile(r"^\s*//\s*(expect|expect-message|expect-echo|expect-exit|args|cmdline|stdin|env|target):(?: ?)(.*)$")


class Case:
    def __init__(self, path):
        self.path = path
        self.name = os.path.relpath(path, os.path.join(ROOT, "tests", "scripts"))
        self.events = []  # (kind, text) in file order
        self.exit = 0
        self.args = None
        self.cmdline = None
        self.stdin = []
        self.env = {}
        self.targets = None
        with open(path, encoding="latin-1") as f:
            for line in f:
                m = DIRECTIVE.match(line.rstrip("\r\n"))
                if not m:
                    continue
                key, value = m.group(1), m.group(2)
                if key in ("expect", "expect-message", "expect-echo"):
                    self.events.append((key, value))
                elif key == "expect-exit":
                    self.exit = int(value)
                elif key == "args":
                    self.args = value
                elif key == "cmdline":
                    self.cmdline = value
                elif key == "stdin":
                    self.stdin.append(value)
                elif key == "env":
                    name, _, val = value.partition("=")
                    self.env[name] = val
                elif key == "target":
                    self.targets = set(value.split())
        sidecar = os.path.splitext(path)[0] + ".stdout"
        self.exact_stdout = None
        if os.path.exists(sidecar):
            with open(sidecar, "rb") as f:
                self.exact_stdout = f.read().decode("latin-1")

    def command_line(self, file_word):
        if self.cmdline is not None:
            return self.cmdline.replace("{FILE}", file_word)
        return file_word + (" " + self.args if self.args else "")

    def expected_stdout(self):
        if self.exact_stdout is not None:
            return self.exact_stdout
        return "".join(t + "\n" for k, t in self.events if k == "expect")

    def expected_messages(self):
        return "".join(t + "\n" for k, t in self.events if k == "expect-message")

    def expected_transcript(self):
        if self.exact_stdout is not None:
            return self.exact_stdout + self.expected_messages()
        return "".join(t + "\n" for _, t in self.events)  # echo included


def normalize(text, folder_forms):
    for form in folder_forms:
        text = text.replace(form, "{DIR}/")
    return text


def run_host(case, exe):
    folder = os.path.dirname(case.path)
    # The host program joins its arguments with blanks (quoting none that
    # holds no blank), so words split at single blanks give back the exact
    # command line.
    argv = [exe] + case.command_line(os.path.basename(case.path)).split(" ")
    env = dict(os.environ)
    env.update(case.env)
    stdin = "".join(s + "\n" for s in case.stdin).encode("latin-1")
    try:
        p = subprocess.run(argv, cwd=folder, env=env, input=stdin, capture_output=True, timeout=30)
    except subprocess.TimeoutExpired:
        return ["timed out"]
    forms = [folder + "/"]
    out = normalize(p.stdout.decode("latin-1"), forms)
    err = normalize(p.stderr.decode("latin-1"), forms)
    problems = []
    if out != case.expected_stdout():
        problems.append("stdout:\n  expected %r\n  got      %r" % (case.expected_stdout(), out))
    if err != case.expected_messages():
        problems.append("messages:\n  expected %r\n  got      %r" % (case.expected_messages(), err))
    if p.returncode != case.exit % 256:
        problems.append("exit: expected %d, got %d" % (case.exit, p.returncode))
    return problems


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def run_win32(case, exe, session):
    folder = os.path.dirname(case.path)
    cmdline = case.command_line(os.path.basename(case.path))
    stdin = "".join(s + "\n" for s in case.stdin) or None
    r = session.run(exe, cmdline, cwd=folder, env=case.env, timeout=30, stdin=stdin)
    if r.exit_code is None and not r.timed_out:
        # The launcher could not start the program (seen once on a machine
        # under heavy load): one more try before it counts as a failure.
        r = session.run(exe, cmdline, cwd=folder, env=case.env, timeout=30, stdin=stdin)
    if r.timed_out:
        return ["timed out"]
    if r.exit_code is None:
        return ["no exit code reached the runner"]
    forms = [windows_path(folder) + "\\", windows_path(folder).lower() + "\\"]
    transcript = normalize(r.transcript, forms)
    problems = []
    if transcript != case.expected_transcript():
        problems.append("transcript:\n  expected %r\n  got      %r" % (case.expected_transcript(), transcript))
    if r.exit_code != case.exit:
        problems.append("exit: expected %d, got %d" % (case.exit, r.exit_code))
    return problems


def discover(paths):
    found = []
    for base in paths:
        if os.path.isfile(base):
            found.append(os.path.abspath(base))
            continue
        for folder, _, files in os.walk(base):
            found += [os.path.abspath(os.path.join(folder, f)) for f in files if f.endswith(".vek")]
    return sorted(found)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--target", choices=["host", "win32"], default="host")
    ap.add_argument("--exe")
    ap.add_argument("paths", nargs="*")
    a = ap.parse_args()
    paths = a.paths or [os.path.join(ROOT, "tests", "scripts")]
    cases = [Case(p) for p in discover(paths)]
    cases = [c for c in cases if c.targets is None or a.target in c.targets]
    passed = failed = 0

    def report(case, problems):
        nonlocal passed, failed
        if problems:
            failed += 1
            print("FAIL %s [%s]" % (case.name, a.target))
            for p in problems:
                print("  " + p.replace("\n", "\n  "))
        else:
            passed += 1
            print("pass %s [%s]" % (case.name, a.target))

    if a.exe:
        a.exe = os.path.abspath(a.exe)  # runs start in each script's folder
    if a.target == "host":
        exe = a.exe or os.path.join(ROOT, "build", "host", "tavro")
        for c in cases:
            report(c, run_host(c, exe))
    else:
        exe = a.exe or os.path.join(ROOT, "build", "win32", "TavroW32.exe")
        sys.path.insert(0, os.path.join(ROOT, "tests", "win32"))
        from wine_session import WineSession
        with WineSession() as session:
            for c in cases:
                report(c, run_win32(c, exe, session))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
