"""Selecting the console's text with the mouse, copying it, pasting into
gets, and dropping files on the console, all as a person does it."""
import os
import tempfile
import time

from win32_testing import (CELL, CLIENT_ORIGIN, check, equal, keep_artifact, ran,
                           settled_screenshot, start_console, window_geometry, windows_path,
                           xdotool)

# 100 characters wrap at the 80-column line width (the default window,
# with no scroll bar shown, holds 82); two short lines follow.
LONG = "".join(chr(ord("A") + i % 26) for i in range(100))
SELECT_SCRIPT = ('ScreenSize(80, 25);\n'
                 'printf("%s\\nxy\\nzw\\n");\nwhile (getch() != 113);\n' % LONG)
LINES_SCRIPT = ('printf("ready\\n");\n'
                'gets(a);\nprintf("[%s]\\n", a);\n'
                'gets(b);\nprintf("[%s]\\n", b);\n')


def _cell_point(geometry, column, row):
    """A screen point in the top part of a cell: the mouse maps it to the
    cell's own line."""
    x, y = geometry[:2]
    return (x + CLIENT_ORIGIN[0] + column * CELL[0] + 1,
            y + CLIENT_ORIGIN[1] + row * CELL[1] + 2)


def _drag_cells(session, geometry, start, end):
    sx, sy = _cell_point(geometry, *start)
    ex, ey = _cell_point(geometry, *end)
    for argv in (["mousemove", str(sx), str(sy)], ["mousedown", "1"],
                 ["mousemove", str((sx + ex) // 2), str((sy + ey) // 2)],
                 ["mousemove", str(ex), str(ey)], ["mouseup", "1"]):
        xdotool(session, *argv)
        time.sleep(0.15)


def _inverted_cells(image, rows):
    """(column, row) of the cells that are mostly dark: inverted cells."""
    found = []
    width, height = CELL
    for row in range(rows):
        for column in range(80):
            left = CLIENT_ORIGIN[0] + column * width
            top = CLIENT_ORIGIN[1] + row * height
            dark = image.count(lambda p: sum(p) < 200, left, top, left + width, top + height)
            if dark * 2 > width * height:
                found.append((column, row))
    return found


def _clipboard(session):
    out = session.wine_tool(session.helper("clipboard_probe.exe"), "get").strip()
    return "<none>" if out == "none" else bytes.fromhex(out).decode("latin-1")


def test_selection_is_inverted_and_copied_with_wrapped_lines_joined(session):
    program, _, x_window = start_console(session, "select", SELECT_SCRIPT)
    geometry = window_geometry(session, x_window)
    xdotool(session, "windowfocus", "--sync", str(x_window))
    # From the middle of the wrapped line into its second row.
    _drag_cells(session, geometry, (40, 0), (10, 1))
    expected = [(c, 0) for c in range(40, 80)] + [(c, 1) for c in range(10)]
    path = os.path.join(session.tmp, "selection.png")
    image = settled_screenshot(session, x_window, path,
                               lambda i: _inverted_cells(i, 4) == expected)
    keep_artifact(path)
    equal(_inverted_cells(image, 4), expected, "inverted cells after the drag")
    xdotool(session, "key", "ctrl+Insert")
    time.sleep(0.3)
    equal(_clipboard(session), LONG[40:90], "copied text of the wrapped line")
    # Typing removes the selection.
    xdotool(session, "type", "z")
    path = os.path.join(session.tmp, "selection-removed.png")
    image = settled_screenshot(session, x_window, path, lambda i: not _inverted_cells(i, 4))
    keep_artifact(path)
    equal(_inverted_cells(image, 4), [], "inverted cells after typing")
    # Two short lines, the drag ending past the second one's text.
    _drag_cells(session, geometry, (0, 2), (5, 3))
    xdotool(session, "key", "ctrl+c")
    time.sleep(0.3)
    equal(_clipboard(session), "xy\r\nzw\r\n", "copied text of two short lines")
    # Up to the end of the second line's text: no break after it.
    _drag_cells(session, geometry, (1, 2), (2, 3))
    xdotool(session, "key", "ctrl+x")
    time.sleep(0.3)
    equal(_clipboard(session), "y\r\nzw", "cut text")
    image = settled_screenshot(session, x_window, path, lambda i: not _inverted_cells(i, 4))
    equal(_inverted_cells(image, 4), [], "inverted cells after Ctrl+X")
    xdotool(session, "type", "q")
    result = program.wait()
    ran(result, "select.vek")
    equal(result.exit_code, 0, "exit code")


test_selection_is_inverted_and_copied_with_wrapped_lines_joined.own_session = True


def test_pasted_text_arrives_in_gets(session):
    session.wine_tool(session.helper("clipboard_probe.exe"), "set",
                      "pasted words".encode("latin-1").hex())
    program, _, x_window = start_console(session, "paste", LINES_SCRIPT)
    xdotool(session, "windowfocus", "--sync", str(x_window))
    xdotool(session, "key", "--delay", "50", "ctrl+v", "Return", "shift+Insert", "Return")
    result = program.wait()
    ran(result, "paste.vek")
    equal(result.exit_code, 0, "exit code")
    lines = result.transcript.splitlines()
    equal([line for line in lines if line.startswith("[")], ["[pasted words]"] * 2,
          "lines read by gets")


test_pasted_text_arrives_in_gets.own_session = True


def test_dropped_files_arrive_as_their_names(session):
    folder = tempfile.mkdtemp(dir=session.tmp)
    names = []
    for name in ("a.txt", "b.txt"):
        with open(os.path.join(folder, name), "w") as f:
            f.write(name)
        names.append(windows_path(os.path.join(folder, name)))
    program, window, x_window = start_console(session, "drop", LINES_SCRIPT)
    out = session.wine_tool(session.helper("drop_files.exe"), str(window["hwnd"]), *names)
    check("usage" not in out, out)
    xdotool(session, "windowfocus", "--sync", str(x_window))
    xdotool(session, "key", "--delay", "50", "Return", "Return")
    result = program.wait()
    ran(result, "drop.vek")
    equal(result.exit_code, 0, "exit code")
    got = [line for line in result.transcript.splitlines() if line.startswith("[")]
    equal(got, ["[%s %s]" % tuple(names), "[]"], "lines read by gets")


test_dropped_files_arrive_as_their_names.own_session = True
