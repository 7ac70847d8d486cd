"""The console window as the program makes it: its class, what it shows
once text is written (restored from minimized, text in the system fixed
font on white, cell by cell), and closing it, which only asks the run to
stop."""
import os

from win32_testing import (CELL, CLIENT_ORIGIN, PROBE, check, close_window, equal,
                           keep_artifact, ran, report_values, settled_screenshot)

TEAL = (30, 120, 150)  # the icon's tile


def _console(session, pid):
    return session.wait_for_window(
        lambda w: w["class"].startswith("Tavro") and not w["iconic"], pid=pid, timeout=15)


def test_console_class_painting_and_close(session):
    program = session.start_program(PROBE, "console A\\n\\tB\\nxyz\\rC\\n", timeout=30)
    window = _console(session, program.child_pid())
    check(window is not None, "the console was not restored by writing to it")
    x_window = session.find_window("^Tavro for Windows/32$", timeout=5)
    check(x_window is not None, "no console window on the display")
    path = os.path.join(session.tmp, "console.png")
    expected = {0: [0], 1: [8], 2: [0, 1, 2]}  # A; TAB B; xyz CR C
    shot = settled_screenshot(
        session, x_window, path,
        lambda image: all(image.dark_cells(CLIENT_ORIGIN, CELL, row) == cells
                          for row, cells in expected.items()))
    keep_artifact(path)
    close_window(session, window["hwnd"])
    result = program.wait()
    ran(result, "console")
    equal(result.exit_code, 0, "exit code")
    values = report_values(result.transcript)
    for name, value in [("icon", "1"), ("ibeam", "1"), ("white", "1"), ("menu", "0"),
                        ("iconic", "0"), ("quit", "1"), ("break", "1"), ("window-kept", "1")]:
        equal(values.get(name), value, name)

    x0, y0 = int(values["client-x"]), int(values["client-y"])
    width, height = int(values["cell-width"]), int(values["cell-height"])
    equal(((x0, y0), (width, height)), (CLIENT_ORIGIN, CELL), "client origin and cell size")

    for row, cells in expected.items():
        equal(shot.dark_cells((x0, y0), (width, height), row), cells, "cells drawn in row %d" % row)
    # The window has the focus: the caret may be showing at the cursor.
    caret = shot.dark_cells((x0, y0), (width, height), 3)
    check(caret in ([], [0]), "cells drawn on the cursor's empty line: %r" % caret)
    below = (x0, y0 + 4 * height, x0 + 80 * width, y0 + 25 * height)
    area = (below[2] - below[0]) * (below[3] - below[1])
    white = shot.count(lambda p: p == (255, 255, 255), *below)
    equal(white, area, "white pixels below the text")
    teal = shot.count(lambda p: max(abs(a - b) for a, b in zip(p, TEAL)) < 8, 0, 0, 40, y0)
    check(teal > 20, "no icon in the caption (%d icon pixels)" % teal)
    return "cell %dx%d px, client origin +%d,+%d" % (width, height, x0, y0)
