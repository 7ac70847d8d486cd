"""The test launcher itself: exact raw command lines, full 32-bit exit
codes, the environment and current directory of a run, typed keys, and a
stuck program ended at its time limit."""
import os
import tempfile
import time

from win32_testing import PROBE, check, equal, ran, windows_path


def test_exact_command_lines(session):
    tails = [
        "",
        "a  b",
        'printf("hi")',
        '"two words" x"y z"w',
        "back\\slash\\ \\\"quote\\\"",
        "\ttab\tseparated\t",
        "trailing blanks   ",
        "caf\xe9 \xff",
    ]
    app = windows_path(PROBE)
    for tail in tails:
        result = session.run(PROBE, "cmdline " + tail, timeout=15)
        ran(result, repr(tail))
        equal(result.exit_code, 0, "exit code for %r" % tail)
        expected = '["%s" cmdline %s]\n[cmdline %s]\n' % (app, tail, tail)
        equal(result.transcript, expected, "command line %r" % tail)


def test_full_exit_codes(session):
    for code in [0, 1, 255, 256, 0x7FFFFFFF, 0x89ABCDEF, 0xFFFFFFFF]:
        result = session.run(PROBE, "exit %d" % code, timeout=15)
        ran(result, "exit %d" % code)
        equal(result.exit_code, code, "exit code")
        # Written just before ExitProcess: an unbuffered transcript has it.
        equal(result.transcript, "exiting\n", "transcript of exit %d" % code)


def test_environment_and_directory(session):
    folder = tempfile.mkdtemp(dir=session.tmp)
    result = session.run(PROBE, "info", cwd=folder, env={"TAVRO_PROBE_VALUE": "a b=c"},
                         timeout=15)
    ran(result, "info")
    lines = result.transcript.splitlines()
    equal(lines[3], windows_path(folder), "current directory of the run")
    result = session.run(PROBE, "env-count", env={"TAVRO_ONLY": "one"}, timeout=15)
    ran(result, "env-count")
    equal(result.exit_code % 10, 1, "TAVRO_ONLY reached the program")


def test_keys_reach_the_window(session):
    result = session.run(PROBE, "keys 6", keys="ab\nc\x01\n", timeout=20)
    ran(result, "keys")
    equal(result.exit_code, 0, "exit code (all keys seen)")
    equal(result.transcript, "97\n98\n13\n99\n1\n13\n", "key codes")
    # Standard input ends with Ctrl+Z, the console's end of input.
    result = session.run(PROBE, "keys 3", stdin="x\n", timeout=20)
    ran(result, "stdin")
    equal(result.transcript, "120\n13\n26\n", "key codes of standard input")


def test_stuck_program_is_ended(session):
    start = time.monotonic()
    result = session.run(PROBE, "hang", timeout=2)
    took = time.monotonic() - start
    check(result.timed_out, "a hanging program was not reported: %r" % result)
    check(took < 10, "ending it took %.1f s" % took)
    # The session goes on working.
    result = session.run(PROBE, "exit 5", timeout=15)
    ran(result, "exit 5 after a time-out")
    equal(result.exit_code, 5, "exit code after a time-out")
