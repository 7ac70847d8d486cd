#!/usr/bin/env python3
"""Runs the host program `tavro` on a pseudo-terminal, as a person at a
terminal would: keys are typed, the terminal has a size, Ctrl+C and hang-ups
arrive as signals. Each case is a script, what is typed (after the program
shows a text) and what the program must show and return. Ends with one line
`N passed, M failed`."""
import argparse
import errno
import fcntl
import os
import re
import pty
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CASE_SECONDS = 10

# Each case: the script; steps, each ("wait", text shown) or ("type", bytes)
# or ("hangup",) or ("signal", number) or ("answer-cursor", row, column)
# (the terminal answers the program's cursor position request); the lines
# expected in order among what the program shows ("lines"), raw bytes the
# output must contain ("contains"), the exit code or the signal that must
# end the program ("killed"), and whether the terminal must be back in its
# own mode afterwards ("restored").
CASES = [
    dict(name="getch_reads_a_typed_character",
         script='main() { kbhit(); printf("ready\\n"); printf("%d\\n", getch()); return 0; }',
         steps=[("wait", "ready"), ("type", b"a")],
         lines=["ready", "97"], exit=0, restored=True),
    dict(name="getch_reads_enter_backspace_escape_and_ctrl_keys",
         script='main() { kbhit(); printf("ready\\n");'
                ' for (i = 0; i < 5; i++) printf("%d\\n", getch()); return 0; }',
         steps=[("wait", "ready"), ("type", b"\r\x7f\x1b"), ("type", b"\x1a\x11")],
         lines=["ready", "13", "8", "27", "26", "17"], exit=0, restored=True),
    dict(name="arrows_navigation_and_function_keys_read_as_virtual_key_codes",
         script='main() { kbhit(); printf("ready\\n");'
                ' for (i = 0; i < 8; i++) printf("%d\\n", getch()); return 0; }',
         steps=[("wait", "ready"),
                ("type", b"\x1b[A\x1b[D\x1b[5~\x1b[3~\x1bOP\x1b[24~\x1b[H\x1b[Z")],
         # Up, Left, Page Up, Delete, F1, F12, Home, Shift+Tab
         lines=["ready", "294", "293", "289", "302", "368", "379", "292", "265"],
         exit=0, restored=True),
    dict(name="kbhit_shows_the_waiting_key_and_leaves_it",
         script='main() { kbhit(); printf("ready\\n"); while (!kbhit()) ;'
                ' printf("%d %d\\n", kbhit(), getch()); return 0; }',
         steps=[("wait", "ready"), ("type", b"a")],
         lines=["ready", "97 97"], exit=0, restored=True),
    dict(name="kbhit_is_zero_with_nothing_typed",
         script='main() { printf("%d\\n", kbhit()); return 0; }',
         steps=[], lines=["0"], exit=0, restored=True),
    dict(name="getche_echoes_the_key",
         script='main() { kbhit(); printf("ready\\n"); k = getche(); printf("[%d]\\n", k); return 0; }',
         steps=[("wait", "ready"), ("type", b"x")],
         lines=["ready", "x[120]"], exit=0, restored=True),
    dict(name="screen_size_is_the_terminal_size",
         script='main() { s = ScreenSize(); printf("%d %d\\n", s.col, s.row); return 0; }',
         steps=[], lines=["100 30"], exit=0),
    dict(name="screen_cursor_moves_with_an_escape_sequence",
         script='main() { ScreenCursor(4, 2); printf("x\\n"); return 0; }',
         steps=[], contains=[b"\x1b[3;5Hx"], exit=0),
    dict(name="screen_cursor_asks_the_terminal_where_it_is",
         script='main() { c = ScreenCursor(); printf("%d %d\\n", c.col, c.row); return 0; }',
         steps=[("answer-cursor", 5, 9)], lines=["8 4"], exit=0, restored=True),
    dict(name="screen_clear_clears_the_terminal",
         script='main() { ScreenClear(); printf("x\\n"); return 0; }',
         steps=[], contains=[b"\x1b[2J"], exit=0),
    dict(name="ctrl_c_ends_a_running_loop_with_exit_code_0",
         script='main() { printf("go\\n"); while (1) ; return 1; }',
         steps=[("wait", "go"), ("type", b"\x03")],
         lines=["go", "^C"], exit=0),
    dict(name="ctrl_c_ends_a_loop_of_int_steps_with_exit_code_0",
         script='main() { i = 0; printf("go\\n"); for (;;) i++; return 1; }',
         steps=[("wait", "go"), ("type", b"\x03")],
         lines=["go", "^C"], exit=0),
    dict(name="terminate_signal_while_waiting_for_a_key_restores_the_terminal",
         script='main() { kbhit(); printf("ready\\n"); getch(); return 1; }',
         steps=[("wait", "ready"), ("signal", signal.SIGTERM)],
         killed=signal.SIGTERM, restored=True),
    dict(name="hang_up_while_waiting_for_a_key_ends_the_run_with_255",
         script='main() { kbhit(); printf("ready\\n"); getch(); while (1) ; return 1; }',
         steps=[("wait", "ready"), ("hangup",)], exit=255),
]

# The interactive shell: the program started without a script in a folder
# of these files ("files"), with the terminal answering every cursor
# position request. "{cwd}" in an expected line is that folder.
SHELL_FILES = {
    "hi.vek": 'main() { printf("hello from hi\\n"); return 0; }\n',
    "aXbc.vek": 'main() { printf("ran aXbc\\n"); return 0; }\n',
}
FILTERS = (
    'oncommand(line) { if (!strcmp(line, "greet")) strcpy(line, "hi"); }\n'
    'onkey(line, pos, key, ext, printable) { if (key == \'#\' || key == 9) key = \'i\'; return 0; }\n'
    'ShellFilterCommand("onkey");\n'
    'second = ShellFilterCommand("oncommand");\n'
    'printf("filters %s\\n", second);\n')

SHELL_CASES = [
    dict(name="shell_prompt_shows_the_current_directory_and_exit_ends_it",
         files=SHELL_FILES, steps=[("wait", "]: "), ("type", b"exit\r")],
         lines=["[Tavro  {cwd}]: exit"], exit=0, restored=True),
    dict(name="shell_prompt_comes_from_PROMPT",
         files=SHELL_FILES, env={"PROMPT": "$P$G$$ "},
         steps=[("wait", ">$ "), ("type", b"EXIT\r")],
         lines=["{cwd}>$ EXIT"], exit=0),
    dict(name="shell_runs_a_script_of_the_current_directory_by_its_name",
         files=SHELL_FILES, steps=[("wait", "]: "), ("type", b"hi\r"),
              ("wait", "hello from hi"), ("type", b"Exit\r")],
         lines=["[Tavro  {cwd}]: hi", "hello from hi"], exit=0),
    dict(name="shell_left_arrow_edits_the_line",
         files=SHELL_FILES, steps=[("wait", "]: "), ("type", b"abc\x1b[D\x1b[DX\r"),
              ("wait", "ran aXbc"), ("type", b"exit\r")],
         lines=["ran aXbc"], exit=0),
    dict(name="shell_break_discards_the_line",
         files=SHELL_FILES, steps=[("wait", "]: "), ("type", b"hi"), ("wait", "]: hi"),
              ("type", b"\x03"), ("wait-count", "]: ", 2), ("type", b"exit\r")],
         lines=["[Tavro  {cwd}]: hi", "[Tavro  {cwd}]: exit"], absent=["hello from hi"],
         exit=0),
    dict(name="shell_command_and_character_filters_from_autoload",
         files=dict(SHELL_FILES, **{"autoload.vek": FILTERS + 'ShellFilterCharacter("onkey", 1);\n'}),
         steps=[("wait", "]: "), ("type", b"h#\r"), ("wait", "hello from hi"),
                ("type", b"greet\r"), ("wait-count", "hello from hi", 2), ("type", b"exit\r")],
         lines=["filters onkey", "hello from hi", "hello from hi"], exit=0),
    dict(name="shell_character_filter_without_printable_keys_sees_control_keys",
         files=dict(SHELL_FILES, **{"autoload.vek": FILTERS + 'ShellFilterCharacter("onkey", 0);\n'}),
         steps=[("wait", "]: "), ("type", b"h#\r"), ("wait-count", "]: ", 2),
                ("type", b"h\t\r"), ("wait", "hello from hi"), ("type", b"exit\r")],
         lines=["hello from hi"], exit=0),
    dict(name="shell_runs_programs_found_on_PATH",
         files=SHELL_FILES, steps=[("wait", "]: "), ("type", b"sh -c \"echo from sh\"\r"),
              ("wait", "from sh"), ("type", b"exit\r")],
         lines=["from sh"], exit=0),
]

# Cases with keys typed on the terminal while standard output goes to a
# pipe: what is typed shows on the terminal ("terminal" holds raw bytes it
# must show) and never in the output ("exact").
REDIRECTED_CASES = [
    dict(name="typed_keys_echo_on_the_terminal_not_into_redirected_output",
         script='main() { printf("Name? "); gets(n); printf("[%s]\\n", n); return 0; }',
         type=b"bobx\x7f\r", terminal=[b"bobx\b \b"], exact=b"Name? [bob]\n", exit=0),
    dict(name="getche_echoes_on_the_terminal_when_output_is_redirected",
         script='main() { k = getche(); printf("[%d]\\n", k); return 0; }',
         type=b"x", terminal=[b"x"], exact=b"[120]\n", exit=0),
]

HELP = (b"TavroW32: Vek interpreter version 2.11.GA\n"
        b"\nSYNTAX: tavro [/BIND=<Exe>] <Code> | <<VekFileSpec | BatchSpec | -> arg1 arg2 ...>\n"
        b"Where:\n"
        b"   /BIND=Exe     - Turn your Vek code into an executable named <Exe>\n"
        b"   Code          - Text code to be interpreted by tavro\n"
        b'   VekFileSpec   - Executable text file ending with the extension "vek"\n'
        b'   BatchSpec     - File ending with extension "BAT" will be executed between\n'
        b'                   "GOTO TAVRO_EXIT" and ":TAVRO_EXIT".\n'
        b"   -             - Read the script from standard input\n"
        b"   arg1 ...      - arguments passed to main(argc,argv) in the Exec or Batch\n\n"
        b"Examples: tavro hello.vek\n"
        b"          tavro 'printf(\"Hello World!\\n\")'\n"
        b"          tavro - < hello.vek\n\n"
        b"Put code in single quotes, as above, so that the shell passes it unchanged.\n"
        b'--version shows the version. A script may start with a "#!" line.\n')

# Cases with output to a pipe instead of the terminal. Standard input is
# empty unless the case gives "stdin"; "argv" replaces the script's name.
PIPE_CASES = [
    dict(name="screen_size_is_80_by_25_when_output_is_not_a_terminal",
         script='main() { s = ScreenSize(); printf("%d %d\\n", s.col, s.row); return 0; }',
         lines=["80 25"], exit=0),
    dict(name="screen_cursor_and_clear_write_nothing_when_output_is_not_a_terminal",
         script='main() { ScreenClear(); ScreenCursor(3, 3); printf("x\\n"); return 0; }',
         lines=["x"], exact=b"x\n", exit=0),
    dict(name="piped_input_is_read_as_a_filter_without_echo",
         script='while (gets(line)) { for (i = 0; line[i]; i++) line[i] = toupper(line[i]);'
                ' printf("%s\\n", line); }',
         stdin=b"a\nb\n", exact=b"A\nB\n", exit=0),
    dict(name="getche_does_not_echo_piped_input",
         script='main() { printf("[%d]\\n", getche()); return 0; }',
         stdin=b"x", exact=b"[120]\n", exit=0),
    dict(name="help_prints_the_usage", argv=["--help"], exact=HELP, exit=0),
    dict(name="h_prints_the_usage", argv=["-h"], exact=HELP, exit=0),
    dict(name="version_prints_the_version", argv=["--version"],
         exact=b"TavroW32: Vek interpreter version 2.11.GA\n", exit=0),
    dict(name="help_with_more_words_is_code", argv=["--help", "x"], exact=b"", exit=255),
    dict(name="dash_reads_the_script_from_standard_input", argv=["-", "a1", "two words"],
         stdin=b'main(argc, argv) { printf("%d %s %s %s\\n", argc, argv[0], argv[1], argv[2]);'
               b' return 4; }\n',
         exact=b"3 - a1 two words\n", exit=4),
]


class Failure(Exception):
    pass


def write_script(folder, case):
    path = os.path.join(folder, case["name"] + ".vek")
    with open(path, "w") as f:
        f.write(case["script"] + "\n")
    return path


def shown_lines(raw):
    # Control sequences (a cursor query, say) are not shown text.
    text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", raw.decode("latin-1"))
    text = text.replace("\r\n", "\n").replace("\r", "\n")
    return text.split("\n")


def check_lines(raw, expected):
    """The expected lines must appear in order (other lines may lie between)."""
    lines = shown_lines(raw)
    at = 0
    for want in expected:
        while at < len(lines) and lines[at] != want:
            at += 1
        if at == len(lines):
            raise Failure("line %r not shown in order; output %r" % (want, raw))
        at += 1


class PtySession:
    def __init__(self, argv, columns, rows, cwd=None, env=None, answer_cursor=False):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            try:
                if cwd:
                    os.chdir(cwd)
                os.execve(argv[0], argv, dict(os.environ, **(env or {})))
            finally:
                os._exit(127)
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.output = b""
        self.answer_cursor_always = answer_cursor
        self.answered = 0
        self.status = None
        self.deadline = time.monotonic() + CASE_SECONDS

    def pump(self, timeout):
        """Reads what the program shows for up to [timeout] seconds; False at end."""
        if self.master is None:
            return False
        ready, _, _ = select.select([self.master], [], [], max(0.0, timeout))
        if not ready:
            return True
        try:
            data = os.read(self.master, 4096)
        except OSError as e:
            if e.errno == errno.EIO:  # the program closed its terminal
                return False
            raise
        if not data:
            return False
        self.output += data
        if self.answer_cursor_always:
            while self.output.count(b"\x1b[6n") > self.answered:
                self.answered += 1
                self.type(b"\x1b[1;1R")
        return True

    def wait_for(self, predicate, what):
        while not predicate():
            left = self.deadline - time.monotonic()
            if left <= 0:
                raise Failure("timed out waiting for %s; output %r" % (what, self.output))
            if not self.pump(min(left, 0.1)) and not predicate():
                raise Failure("program ended before %s; output %r" % (what, self.output))

    def type(self, data):
        os.write(self.master, data)

    def answer_cursor(self, row, column):
        self.wait_for(lambda: b"\x1b[6n" in self.output, "a cursor position request")
        self.type(b"\x1b[%d;%dR" % (row, column))

    def hang_up(self):
        os.close(self.master)
        self.master = None

    def mode_restored(self):
        lflag = termios.tcgetattr(self.master)[3]
        return (lflag & termios.ICANON) != 0 and (lflag & termios.ECHO) != 0

    def finish(self, killed=None):
        """Reads to the end and reaps the program; returns its exit code, or
        None when it was ended by the signal [killed]."""
        while self.master is not None and self.pump(max(0.0, self.deadline - time.monotonic())):
            if time.monotonic() > self.deadline:
                break
        while time.monotonic() < self.deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
                break
            time.sleep(0.02)
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
            raise Failure("program did not end; output %r" % self.output)
        if os.WIFSIGNALED(self.status) and os.WTERMSIG(self.status) == killed:
            return None
        if killed is not None:
            raise Failure("program was not ended by signal %d; output %r" % (killed, self.output))
        if os.WIFSIGNALED(self.status):
            raise Failure("program ended by signal %d; output %r"
                          % (os.WTERMSIG(self.status), self.output))
        return os.WEXITSTATUS(self.status)

    def close(self):
        if self.master is not None:
            os.close(self.master)
            self.master = None


def shown_text(raw):
    return "\n".join(shown_lines(raw))


def run_pty_case(tavro, folder, case):
    if "files" in case:
        cwd = os.path.join(folder, case["name"])
        os.makedirs(cwd)
        for name, text in case["files"].items():
            with open(os.path.join(cwd, name), "w") as f:
                f.write(text)
        case = dict(case, lines=[line.replace("{cwd}", cwd) for line in case["lines"]])
        session = PtySession([tavro], 100, 30, cwd=cwd, env=case.get("env"),
                             answer_cursor=True)
    else:
        session = PtySession([tavro, write_script(folder, case)], 100, 30)
    try:
        for step in case["steps"]:
            if step[0] == "wait":
                text = step[1]
                session.wait_for(lambda: text in shown_text(session.output), repr(step[1]))
            elif step[0] == "wait-count":
                text, count = step[1], step[2]
                session.wait_for(lambda: shown_text(session.output).count(text) >= count,
                                 "%d times %r" % (count, text))
            elif step[0] == "type":
                session.type(step[1])
            elif step[0] == "answer-cursor":
                session.answer_cursor(step[1], step[2])
            elif step[0] == "hangup":
                session.hang_up()
            elif step[0] == "signal":
                os.kill(session.pid, step[1])
        if case.get("restored"):
            # Read until the program is gone, then look at the terminal's mode
            # while the master side is still open.
            while session.pump(max(0.0, session.deadline - time.monotonic())):
                if time.monotonic() > session.deadline:
                    break
            if not session.mode_restored():
                raise Failure("terminal left in raw mode; output %r" % session.output)
        code = session.finish(case.get("killed"))
    finally:
        session.close()
    check_output(session.output, case)
    if code != case.get("exit"):
        raise Failure("exit code %s, expected %s; output %r" % (code, case.get("exit"), session.output))


def run_redirected_case(tavro, folder, case):
    master, slave = os.openpty()
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
    p = subprocess.Popen([tavro, write_script(folder, case)], stdin=slave,
                         stdout=subprocess.PIPE, stderr=slave, start_new_session=True)
    os.close(slave)
    shown = b""
    deadline = time.monotonic() + CASE_SECONDS
    try:
        # Typed only once the program reads single keys: the terminal's own
        # echo is off then, so whatever shows was echoed by the program.
        while termios.tcgetattr(master)[3] & termios.ECHO:
            if time.monotonic() > deadline or p.poll() is not None:
                raise Failure("the program never put the terminal into key mode")
            time.sleep(0.01)
        os.write(master, case["type"])
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.1)
            if ready:
                try:
                    data = os.read(master, 4096)
                except OSError as e:
                    if e.errno != errno.EIO:
                        raise
                    data = b""
                shown += data
                if not data:
                    break
            elif p.poll() is not None:
                break
        out = p.communicate(timeout=max(0.1, deadline - time.monotonic()))[0]
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()
        os.close(master)
    for piece in case["terminal"]:
        if piece not in shown:
            raise Failure("terminal lacks %r; it showed %r" % (piece, shown))
    if out != case["exact"]:
        raise Failure("output %r, expected exactly %r" % (out, case["exact"]))
    if p.returncode != case["exit"]:
        raise Failure("exit code %d, expected %d" % (p.returncode, case["exit"]))


def run_pipe_case(tavro, folder, case):
    argv = case.get("argv") or [write_script(folder, case)]
    p = subprocess.run([tavro] + argv, input=case.get("stdin", b""),
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=CASE_SECONDS)
    check_output(p.stdout, case)
    if "exact" in case and p.stdout != case["exact"]:
        raise Failure("output %r, expected exactly %r" % (p.stdout, case["exact"]))
    if p.returncode != case["exit"]:
        raise Failure("exit code %d, expected %d; output %r" % (p.returncode, case["exit"], p.stdout))


def check_output(raw, case):
    check_lines(raw, case.get("lines", []))
    for piece in case.get("contains", []):
        if piece not in raw:
            raise Failure("output lacks %r; output %r" % (piece, raw))
    for text in case.get("absent", []):
        if text in shown_text(raw):
            raise Failure("output shows %r; output %r" % (text, raw))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tavro", default=os.path.join(ROOT, "build", "host", "tavro"))
    parser.add_argument("filter", nargs="?", default="", help="run cases whose name has this text")
    args = parser.parse_args()
    passed = failed = 0
    with tempfile.TemporaryDirectory() as folder:
        for runner, cases in ((run_pty_case, CASES), (run_pty_case, SHELL_CASES),
                              (run_redirected_case, REDIRECTED_CASES),
                              (run_pipe_case, PIPE_CASES)):
            for case in cases:
                if args.filter not in case["name"]:
                    continue
                try:
                    runner(args.tavro, folder, case)
                    passed += 1
                    print("PASS " + case["name"], flush=True)
                except (Failure, OSError, subprocess.TimeoutExpired) as e:
                    failed += 1
                    print("FAIL %s: %s" % (case["name"], e), flush=True)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
