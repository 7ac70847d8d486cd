"""StackRemaining measures the real stack of the calling thread: recursion
until it reports less than the interpreter's 5000-byte reserve, then using
everything it reported, never crashes; and the reserve below carries a
system dialog. Scripts run until 8000 leave a margin of untouched stack at
the bottom of the main thread's reservation: the margin is measured by
window_library_probe.exe, which marks the free stack before the run."""
import os

from win32_testing import (HELPERS, PROBE, check, equal, files_folder, ran, report_values,
                           wait_for_box, windows_path)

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


SCRIPT_PROBE = os.path.join(HELPERS, "window_library_probe.exe")
KEPT_BACK = 256 * 1024  # below what StackRemaining reports on Windows
STOPPED = "8000: Stack space is too low to continue."

RUNAWAY = {
    "recursion": "down(n) { return down(n + 1); }\ndown(0);\n",
    "a compare function that sorts again":
        'c(a, b) { x[2] = {2, 1}; qsort(x, 2, "c"); return 0; }\n'
        'y[2] = {2, 1}; qsort(y, 2, "c");\n',
    "window functions nested in DoWindows":
        "F(w, m, wp, lp) { if (m == 0x401) { ProbePost(w, 0x401, 0, 0); DoWindows(1); } }\n"
        'w = MakeWindow(0, 0, "F", "F", 0, 0, 0, 50, 50, 0);\n'
        "ProbePost(w, 0x401, 0, 0); DoWindows(1);\n",
}


def _margin(folder):
    with open(os.path.join(folder, "margin.txt")) as f:
        return int(report_values(f.read())["margin"])


def _start_runaway(session, script, transcript):
    folder = files_folder(session, {"runaway.vek": script})
    report = windows_path(os.path.join(folder, "margin.txt"))
    program = session.start_program(SCRIPT_PROBE, "runaway.vek", cwd=folder, timeout=60,
                                    env={"PROBE_STACK_REPORT": report}, transcript=transcript)
    return program, folder


def _check_margin(margin, what):
    # The run went down to the reserve and stopped there: what reporting
    # 8000 used comes out of the part kept back, and most of it is left.
    check(KEPT_BACK - 64 * 1024 < margin <= KEPT_BACK + RESERVE,
          "%s: %d bytes of stack left untouched" % (what, margin))


def test_stack_left_when_8000_is_reported(session):
    found = []
    for name, script in RUNAWAY.items():
        program, folder = _start_runaway(session, script, True)
        result = program.wait()
        ran(result, name)
        check(result.transcript.startswith(STOPPED), "%s: %r" % (name, result.transcript))
        equal(result.exit_code, 255, "exit code of %s" % name)
        margin = _margin(folder)
        _check_margin(margin, name)
        found.append("%s %d" % (name, margin))
    return "bytes left at the deepest point: " + ", ".join(found)


def test_stack_left_when_8000_is_shown_in_a_box(session):
    # Without the automation setting the message and its position line are
    # message boxes, shown at the deepest point.
    program, folder = _start_runaway(session, RUNAWAY["recursion"], False)
    seen = []
    for text in (STOPPED, "Error near"):
        box = wait_for_box(session, program.child_pid(), timeout=30, seen=seen)
        check(box["text"].startswith(text), "box text %r" % box["text"])
        seen.append(box["hwnd"])
        session.press_ok(box["hwnd"])
    result = program.wait()
    equal(result.exit_code, 255, "exit code after the boxes")
    margin = _margin(folder)
    _check_margin(margin, "with boxes")
    return "bytes left with the message boxes: %d" % margin
