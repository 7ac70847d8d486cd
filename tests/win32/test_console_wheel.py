"""The mouse wheel over the console: each notch scrolls the view by the
system's wheel setting, three lines unless changed, up and down, never
past the first or the last line."""
import os
import subprocess

from test_settings import CAPTION, FRAME, SCROLL_SCRIPT, _shows_top_line
from win32_testing import (CELL, CLIENT_ORIGIN, check, close_window, keep_artifact, ran,
                           settled_screenshot, start_console, window_geometry)

# X buttons 4 and 5 are the wheel turned away from and towards the user.
WHEEL_UP, WHEEL_DOWN = "4", "5"


def test_mouse_wheel_scrolls_the_view(session):
    program, window, x_window = start_console(session, "wheel", SCROLL_SCRIPT)
    x, y, width, height = window_geometry(session, x_window)
    rows = (height - 2 * FRAME - CAPTION) // CELL[1]
    last_top = 61 - rows  # 60 lines of X and the empty line of the cursor
    inside = (x + width // 3, y + height // 2)
    steps = [
        ("the end", None, 0, last_top),
        ("one notch up", WHEEL_UP, 1, last_top - 3),
        ("two notches up", WHEEL_UP, 2, last_top - 9),
        ("one notch down", WHEEL_DOWN, 1, last_top - 6),
        ("down past the end", WHEEL_DOWN, 4, last_top),
        ("up past the first line", WHEEL_UP, 15, 0),
    ]
    notes = []
    try:
        subprocess.run(["xdotool", "mousemove", str(inside[0]), str(inside[1])],
                       env=session.env, capture_output=True, timeout=30)
        for n, (what, button, notches, top) in enumerate(steps):
            for _ in range(notches):
                subprocess.run(["xdotool", "click", button], env=session.env,
                               capture_output=True, timeout=30)
            path = os.path.join(session.tmp, "wheel-%d.png" % n)
            image = settled_screenshot(session, x_window, path,
                                       lambda image: _shows_top_line(image, top, rows))
            keep_artifact(path)
            shown = [image.dark_cells(CLIENT_ORIGIN, CELL, row, columns=20) for row in range(3)]
            check(_shows_top_line(image, top, rows),
                  "after %s: expected line %d at the top; rows 0-2 hold X at %r"
                  % (what, top, shown))
            notes.append(str(top))
    finally:
        close_window(session, window["hwnd"])
    ran(program.wait(), "wheel.vek")
    return "top lines " + ", ".join(notes)


test_mouse_wheel_scrolls_the_view.own_session = True
