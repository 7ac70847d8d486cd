#!/usr/bin/env python3
"""Runs the examples of the documentation and compares what they print with
what the text shows, so the docs cannot drift from the program.

Each example runs in a fresh folder of its own; its path is left out of
what it printed.

- In docs/*.md, a fenced block ```vek directly followed (blank lines
  apart) by one or more fenced blocks ```output is a runnable example. The
  code is saved as example.vek and run; the first output block without
  file= holds its standard output followed by its messages (standard
  error). Options after the fence words, shell-quoted:
    ```vek file=NAME      saves the code under NAME instead (job.bat)
    ```vek args="a b"     words after the file on the command line
    ```vek cmdline="..."  the whole command line instead (empty: the shell)
    ```vek env=N=V        an environment variable of the run (repeatable)
    ```vek stdin="a\\nb"   standard input (\\n is a line feed)
    ```vek bind=NAME      binds the code to NAME, then runs NAME with args
    ```vek target=win32   runs on the Windows program only
    ```output exit=N      expects exit code N (default 0)
    ```output file=NAME   the contents the run leaves in file NAME
  A block ```vek file=NAME directly followed by another ```vek block is
  not run: it is a further file in the folder of the example that follows.
- In docs/*.md, a one-line example indented by four spaces that calls
  printf and ends with a comment, `    CODE;   // TEXT`, is run as the
  body of main; TEXT is what it prints (one line).
- A script in examples/ (any folder below it, .vek or .bat) with a header
  line "Output:" is run in a copy of its folder. The header is the comment
  lines at its top ("// " in a script, "REM " in a batch file, after an
  optional "@echo off"): "Args: WORDS", "Command line: WORDS" (the whole
  command line), "Env: N=V", "Stdin: LINE" (one line of input each),
  "Bind: NAME", "Exit: N", "Target: win32|host", then "Output:" or "File
  NAME:" followed by "| TEXT" lines, the expected text.

The host program runs examples not marked for win32; with --target win32
the Windows program runs those marked for it, under Wine, with the console
shown through its transcript (TAVRO_TRANSCRIPT). There a batch file is run
by cmd, which finds TavroW32 on the path; its expected output is the
transcript followed by what cmd printed.

Prints one line per failing example and a final "N passed, M failed".

    run_doc_examples.py [--target host|win32] [--program PATH] [-k WORD]
"""
import argparse
import glob
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAMS = {"host": os.path.join(ROOT, "build", "host", "tavro"),
            "win32": os.path.join(ROOT, "build", "win32", "TavroW32.exe")}
FENCE = re.compile(r"^```(\w*)(.*)$")
TIMEOUT = 30


class Example:
    def __init__(self, where, target="host"):
        self.where, self.target = where, target
        self.files = {}  # name: text, written into the run's folder
        self.folder = None  # or a folder copied as the run's folder
        self.script = "example.vek"
        self.command = None  # words after the program; None: script and args
        self.args, self.env, self.stdin, self.bind = [], {}, "", None
        self.expected, self.expected_files, self.exit_code = None, {}, 0

    def words(self):
        return self.command if self.command is not None else [self.script] + self.args


def fenced_blocks(lines):
    """The fenced blocks of a markdown text: dicts of kind, options, the
    fence line's and the closing line's indices, and the text."""
    blocks, k = [], 0
    while k < len(lines):
        m = FENCE.match(lines[k])
        if not m:
            k += 1
            continue
        first = k
        k += 1
        while k < len(lines) and lines[k] != "```":
            k += 1
        blocks.append({"kind": m.group(1), "options": shlex.split(m.group(2)), "first": first,
                       "last": k, "text": "".join(line + "\n" for line in lines[first + 1:k])})
        k += 1
    return blocks


def options(words):
    """{name: value} of fence options; env= values gather in a dict."""
    found = {"env": {}}
    for word in words:
        name, _, value = word.partition("=")
        if name == "env":
            key, _, val = value.partition("=")
            found["env"][key] = val
        else:
            found[name] = value
    return found


def markdown_examples(path):
    """The runnable examples of one markdown file."""
    lines = open(path).read().splitlines()
    blocks = fenced_blocks(lines)
    examples, carried = [], {}
    for k, code in enumerate(blocks):
        if code["kind"] != "vek":
            carried = {}
            continue
        outputs, last = [], code["last"]
        for out in blocks[k + 1:]:
            if out["kind"] != "output" or any(line.strip() for line in lines[last + 1:out["first"]]):
                break
            outputs.append(out)
            last = out["last"]
        o = options(code["options"])
        if not outputs:
            following = blocks[k + 1] if k + 1 < len(blocks) else None
            if ("file" in o and following and following["kind"] == "vek"
                    and not any(line.strip() for line in lines[code["last"] + 1:following["first"]])):
                carried[o["file"]] = code["text"]
            else:
                carried = {}
            continue
        e = Example("%s:%d" % (os.path.relpath(path, ROOT), code["first"] + 1),
                    o.get("target", "host"))
        e.files, carried = carried, {}
        e.script = o.get("file", "example.vek")
        e.files[e.script] = code["text"]
        e.args = shlex.split(o.get("args", ""))
        if "cmdline" in o:
            e.command = shlex.split(o["cmdline"])
        e.env = o["env"]
        e.stdin = o.get("stdin", "").replace("\\n", "\n")
        e.bind = o.get("bind")
        for out in outputs:
            oo = options(out["options"])
            if "file" in oo:
                e.expected_files[oo["file"]] = out["text"]
            else:
                e.expected = out["text"]
                e.exit_code = int(oo.get("exit", 0))
        examples.append(e)
    return examples


ONE_LINER = re.compile(r"^    ((?!\w+\([^)]*\)\s*\{).*printf\(.*;)\s+// (.+)$")


def one_line_examples(path):
    """The one-line examples of a markdown file: code calling printf with
    its printed line in a comment."""
    examples = []
    for k, line in enumerate(open(path).read().splitlines()):
        m = ONE_LINER.match(line)
        if m:
            e = Example("%s:%d" % (os.path.relpath(path, ROOT), k + 1))
            e.files[e.script] = "main()\n{\n   %s\n}\n" % m.group(1)
            e.expected = m.group(2) + "\n"
            examples.append(e)
    return examples


def header_lines(path):
    """The header of an example script, each line without its comment mark."""
    batch = path.lower().endswith(".bat")
    found = []
    for k, line in enumerate(open(path, encoding="latin-1").read().splitlines()):
        if batch and k == 0 and line.strip().lower() == "@echo off":
            continue
        if batch and line[:4].upper() == "REM ":
            found.append(line[4:])
        elif batch and line.upper() == "REM":
            found.append("")
        elif not batch and line.startswith("//"):
            found.append(line[3:] if line.startswith("// ") else line[2:])
        else:
            break
    return found


def script_example(path):
    """The example a script's header describes, or None."""
    e = Example(os.path.relpath(path, ROOT))
    e.folder, e.script = os.path.dirname(path), os.path.basename(path)
    collecting = None  # the text being gathered by "| " lines
    for text in header_lines(path):
        if collecting is not None and text.startswith("|"):
            collecting.append(text[2:] + "\n")
            continue
        collecting = None
        name, _, value = text.partition(":")
        value = value.strip()
        if name == "Target":
            e.target = value
        elif name == "Args":
            e.args = shlex.split(value)
        elif name == "Command line":
            e.command = shlex.split(value)
        elif name == "Env":
            key, _, val = value.partition("=")
            e.env[key] = val
        elif name == "Stdin":
            e.stdin += value + "\n"
        elif name == "Bind":
            e.bind = value
        elif name == "Exit":
            e.exit_code = int(value)
        elif name == "Output" and not value:
            collecting = []
            e.expected = collecting
        elif name.startswith("File ") and not value:
            collecting = []
            e.expected_files[name[5:].strip()] = collecting
    if e.expected is None:
        return None
    e.expected = "".join(e.expected)
    e.expected_files = {k: "".join(v) for k, v in e.expected_files.items()}
    return e


def make_folder(example, tmp):
    if example.folder:
        shutil.copytree(example.folder, tmp, dirs_exist_ok=True)
    for name, text in example.files.items():
        with open(os.path.join(tmp, name), "w", newline="\r\n" if name.endswith(".bat") else "\n") as f:
            f.write(text)


class HostRunner:
    def __init__(self, program):
        self.program = program

    def run(self, example, tmp):
        """(output, exit code) or an explanation."""
        env = dict(os.environ)
        for name in ("TAVRO_ESET", "TAVRO_TRANSCRIPT", "PROMPT"):
            env.pop(name, None)
        env.update(example.env)
        argv = [self.program] + example.words()
        if example.bind:
            p = subprocess.run([self.program, "/BIND=" + example.bind, example.script], cwd=tmp,
                               env=env, stdin=subprocess.DEVNULL, capture_output=True,
                               timeout=TIMEOUT)
            if p.returncode != 0 or p.stdout or p.stderr:
                return "bind gave exit %d: %r" % (p.returncode, p.stdout + p.stderr)
            argv = [os.path.join(tmp, example.bind)] + example.args
        try:
            p = subprocess.run(argv, cwd=tmp, env=env, input=example.stdin.encode("latin-1"),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            return "no end after %d s" % TIMEOUT
        text = (p.stdout + p.stderr).decode("latin-1")
        return text.replace(tmp + os.sep, "").replace(tmp, "."), p.returncode


class WineRunner:
    def __init__(self, program, session):
        self.program, self.session = program, session

    def run(self, example, tmp):
        import wine_session
        win_tmp = wine_session.windows_path(tmp)
        if example.script.lower().endswith(".bat") and not example.bind:
            return self.run_batch(example, tmp, win_tmp)
        exe = self.program
        if example.bind:
            r = self.session.run(self.program, "/BIND=%s %s" % (example.bind, example.script),
                                 cwd=tmp, env=example.env, timeout=TIMEOUT)
            if r.exit_code != 0 or r.transcript:
                return "bind gave exit %r: %r" % (r.exit_code, r.transcript)
            exe = os.path.join(tmp, example.bind + ("" if "." in example.bind else ".exe"))
            words = example.args
        else:
            words = example.words()
        stdin = example.stdin or None
        r = self.session.run(exe, subprocess.list2cmdline(words), cwd=tmp, env=example.env,
                             timeout=TIMEOUT, stdin=stdin)
        if r.timed_out or r.exit_code is None:
            return "no end after %d s" % TIMEOUT
        return self.strip(r.transcript, win_tmp), r.exit_code

    def run_batch(self, example, tmp, win_tmp):
        import wine_session
        transcript = os.path.join(tmp, ".transcript")
        env = dict(self.session.env, **example.env)
        env["TAVRO_TRANSCRIPT"] = wine_session.windows_path(transcript)
        env["WINEPATH"] = wine_session.windows_path(os.path.dirname(self.program))
        status, printed = wine_session._run(
            [self.session.wine, "cmd", "/c"] + example.words(), env,
            TIMEOUT, cwd=tmp)
        if status is None:
            return "no end after %d s" % TIMEOUT
        shown = ""
        if os.path.exists(transcript):
            with open(transcript, "rb") as f:
                shown = f.read().decode("latin-1")
            os.unlink(transcript)
        return self.strip(shown + printed.replace("\r\n", "\n"), win_tmp), status

    @staticmethod
    def strip(text, win_tmp):
        for form in (win_tmp, win_tmp.lower()):
            text = text.replace(form + "\\", "").replace(form, ".")
        return text


def check(runner, example):
    """(ok, explanation)."""
    with tempfile.TemporaryDirectory() as tmp:
        make_folder(example, tmp)
        result = runner.run(example, tmp)
        if isinstance(result, str):
            return False, result
        text, code = result
        problems = []
        if text != example.expected:
            problems.append("output differs:\n--- shown\n%s--- printed\n%s---"
                            % (example.expected, text))
        if code != example.exit_code:
            problems.append("exit code %d, shown %d" % (code, example.exit_code))
        for name, expected in example.expected_files.items():
            path = os.path.join(tmp, name)
            got = open(path, encoding="latin-1").read() if os.path.exists(path) else None
            if got is not None:
                got = got.replace("\r\n", "\n")
            if got != expected:
                problems.append("file %s differs:\n--- shown\n%s--- left\n%s---"
                                % (name, expected, got))
    return not problems, "\n".join(problems)


def collect():
    examples = []
    for path in sorted(glob.glob(os.path.join(ROOT, "docs", "*.md"))):
        examples += markdown_examples(path) + one_line_examples(path)
    scripts = glob.glob(os.path.join(ROOT, "examples", "**", "*.vek"), recursive=True)
    scripts += glob.glob(os.path.join(ROOT, "examples", "**", "*.bat"), recursive=True)
    for path in sorted(scripts):
        e = script_example(path)
        if e:
            examples.append(e)
    return examples


def run_all(runner, examples):
    passed = failed = 0
    for e in examples:
        ok, why = check(runner, e)
        if ok:
            passed += 1
        else:
            failed += 1
            print("FAIL %s: %s" % (e.where, why))
    return passed, failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--target", choices=["host", "win32"], default="host")
    parser.add_argument("--program")
    parser.add_argument("-k", default="")
    args = parser.parse_args()
    program = os.path.abspath(args.program or PROGRAMS[args.target])
    examples = [e for e in collect() if e.target == args.target and args.k in e.where]
    if args.target == "host":
        passed, failed = run_all(HostRunner(program), examples)
    else:
        sys.path.insert(0, os.path.join(ROOT, "tests", "win32"))
        from wine_session import WineSession
        with WineSession() as session:
            passed, failed = run_all(WineRunner(program, session), examples)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
