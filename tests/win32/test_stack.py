"""StackRemaining measures the real stack of the calling thread: recursion
until it reports less than the interpreter's 5000-byte reserve, then using
everything it reported, never crashes; and the reserve below carries a
system dialog."""
from win32_testing import PROBE, check, equal, ran, report_values, wait_for_box

RESERVE = 5000  # the interpreter stops a script below this
FRAME = 1024  # the probe's bytes per level, plus a little call overhead
MAIN_STACK = 256 << 20  # the program's main-thread reservation


def _walk(session, command_line, **kwargs):
    result = session.run(PROBE, command_line, timeout=60, **kwargs)
    ran(result, command_line)
    equal(result.exit_code, 0, "exit code of %r (a crash shows here)" % command_line)
    values = {k: int(v) for k, v in report_values(result.transcript).items()}
    for key in ("start", "depth", "lowest", "touched"):
        check(key in values, "%r reported no %s: %r" % (command_line, key, result.transcript))
    check(values["lowest"] < RESERVE, "walk stopped early: %r" % values)
    check(values["touched"] + 64 >= values["lowest"], "reported stack not used: %r" % values)
    per_level = (values["start"] - values["lowest"]) / values["depth"]
    check(FRAME <= per_level <= FRAME + 128, "bytes per level %.0f: %r" % (per_level, values))
    return values


def test_main_thread_stack(session):
    values = _walk(session, "stack")
    # All but the system's share of the 256 MB reservation is usable.
    check(MAIN_STACK - (1 << 20) < values["start"] < MAIN_STACK,
          "main thread: %d bytes at the start" % values["start"])
    return "main thread: %d bytes free at start, %d levels of 1 KB" % (
        values["start"], values["depth"])


def test_other_thread_stack(session):
    reservation = 1 << 20
    values = _walk(session, "stack-thread %d" % reservation)
    check(reservation // 2 < values["start"] < reservation,
          "1 MB thread: %d bytes at the start" % values["start"])
    return "1 MB thread: %d bytes free at start" % values["start"]


def test_dialog_at_the_deepest_point(session):
    program = session.start_program(PROBE, "stack-box", timeout=60)
    box = wait_for_box(session, program.child_pid(), timeout=30)
    equal(box["text"], "deep", "box text")
    session.press_ok(box["hwnd"])
    result = program.wait()
    ran(result, "stack-box")
    equal(result.exit_code, 0, "exit code after the box at the deepest point")
    check("lowest" in report_values(result.transcript), "no report: %r" % result.transcript)
