"""The console's system menu, used as a person uses it: its four items at
the end, Break stopping a loop, the background dialog, and Save Settings
writing what the next start uses."""
import os
import time

from win32_testing import (CLIENT_ORIGIN, PROBE, check, close_window, drag, equal, keep_artifact,
                           ran, settled_screenshot, start_console, window_geometry, xdotool)

KEY = r"HKLM\SOFTWARE\Brenik\TavroW32"
MENU_CLASS = "#32768"
# Waits for keys until q; other keys are counted with a k.
WAIT_SCRIPT = 'printf("X X\\n");\nwhile (getch() != 113) printf("k");\n'
LOOP_SCRIPT = 'printf("go\\n");\nwhile ( 1 )\n   ;\n'
# The console's items in order (the menu shows the tab as a gap).
CONSOLE_ITEMS = ["0 -", "1641 Brea&k\tCtrl+Break", "1638 &Font...", "1639 &Background...",
                 "1640 S&ave Settings"]
SC_CLOSE = 0xF060
GREEN = (0, 128, 64)
COLOR_RED, COLOR_GREEN, COLOR_BLUE = 706, 707, 708  # the dialog's edit boxes


def _open_menu(session, x_window, what):
    """Clicks the icon at the left of the caption; the system menu opens."""
    x, y, _, _ = window_geometry(session, x_window)
    xdotool(session, "windowfocus", "--sync", str(x_window))
    xdotool(session, "mousemove", str(x + 12), str(y + 12), "click", "1")
    menu = session.wait_for_window(lambda w: w["class"] == MENU_CLASS and w["visible"],
                                   timeout=10)
    check(menu is not None, "%s: the system menu did not open" % what)
    time.sleep(0.2)


def _choose(session, x_window, keys, what):
    """Opens the system menu and picks an item with the keyboard: the items
    counted from the bottom with Up (the &a of Save Settings is also About
    Wine's, which Wine adds to every system menu)."""
    _open_menu(session, x_window, what)
    xdotool(session, "key", "--delay", "50", *keys)


def _save_settings(session, x_window):
    _choose(session, x_window, ["Up", "Return"], "Save Settings")
    time.sleep(0.5)


def _values(session):
    """The values under the settings key, as a dict."""
    values = {}
    for line in session.wine_tool("reg", "query", KEY).splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[1] == "REG_SZ":
            values[parts[0]] = parts[2].strip()
    return values


def _clear(session):
    for name in ("Font", "Color", "Position"):
        session.wine_tool("reg", "delete", KEY, "/v", name, "/f")


def _background(image):
    return image.pixel(CLIENT_ORIGIN[0] + 300, CLIENT_ORIGIN[1] + 200)


def test_system_menu_ends_with_the_console_items(session):
    program = session.start_program(PROBE, "console menu\\n", timeout=30)
    window = session.wait_for_window(
        lambda w: w["class"].startswith("Tavro") and not w["iconic"],
        pid=program.child_pid(), timeout=15)
    check(window is not None, "the console did not come up")
    close_window(session, window["hwnd"])
    result = program.wait()
    ran(result, "console")
    items = [line.split(" ", 1)[1] for line in result.transcript.splitlines()
             if line.startswith("menu-item ")]
    equal(items[-5:], CONSOLE_ITEMS, "the last items of the system menu")
    # The window's own items come first; Close among them.
    ids = [int(item.split()[0]) for item in items[:-5]]
    check(SC_CLOSE in ids, "no Close item before the console's: %r" % items)
    return "%d items" % len(items)


test_system_menu_ends_with_the_console_items.own_session = True


def test_break_from_the_menu_ends_a_loop(session):
    program, _, x_window = start_console(session, "loop", LOOP_SCRIPT)
    _open_menu(session, x_window, "Break")
    path = os.path.join(session.tmp, "system-menu.png")
    session.screenshot("root", path)
    keep_artifact(path)
    xdotool(session, "key", "k")
    result = program.wait()
    ran(result, "loop.vek after Break")
    equal(result.exit_code, 0, "exit code after Break")
    equal(result.transcript, "go\n\n^C\n", "transcript")


test_break_from_the_menu_ends_a_loop.own_session = True


def _type_into(session, dialog, control, text):
    """Clicks into an edit box of a dialog and types [text] over its digits."""
    rect = session.wine_tool(session.helper("window_probe.exe"), "control", str(dialog),
                             str(control)).split()
    check(len(rect) == 4, "no control %d in the dialog" % control)
    left, top, right, bottom = map(int, rect)
    xdotool(session, "mousemove", str((left + right) // 2), str((top + bottom) // 2),
             "click", "1")
    xdotool(session, "key", "End", "BackSpace", "BackSpace", "BackSpace")
    xdotool(session, "type", "--delay", "30", text)


def test_background_and_position_are_saved_and_used_at_the_next_start(session):
    _clear(session)
    try:
        program, _, x_window = start_console(session, "colour", WAIT_SCRIPT)
        x, y, width, height = window_geometry(session, x_window)
        # Moved by its caption to a place of its own.
        drag(session, (x + 300, y + 10), (x + 400, y + 60))
        moved = window_geometry(session, x_window)
        equal(moved, (x + 100, y + 50, width, height), "window moved by its caption")
        _choose(session, x_window, ["Up", "Up", "Return"], "Background")
        dialog = session.wait_for_window(lambda w: w["title"] == "Color" and w["visible"],
                                         timeout=10)
        check(dialog is not None, "the colour dialog did not open")
        time.sleep(0.3)
        for control, value in zip((COLOR_RED, COLOR_GREEN, COLOR_BLUE), GREEN):
            _type_into(session, dialog["hwnd"], control, str(value))
        xdotool(session, "key", "Return")
        path = os.path.join(session.tmp, "background.png")
        image = settled_screenshot(session, x_window, path, lambda i: _background(i) == GREEN)
        keep_artifact(path)
        equal(_background(image), GREEN, "background after the dialog")
        _save_settings(session, x_window)
        values = _values(session)
        equal(values.get("Color"), "(%d,%d,%d)" % GREEN, "saved Color")
        equal(values.get("Position"), "(%d,%d,%d,%d)" % moved, "saved Position")
        check("Font" not in values, "a Font value with no font chosen: %r" % values)
        xdotool(session, "type", "q")
        ran(program.wait(), "colour.vek")

        again, window, x_window = start_console(session, "again", WAIT_SCRIPT)
        image = settled_screenshot(session, x_window, os.path.join(session.tmp, "again.png"),
                                   lambda i: _background(i) == GREEN)
        equal(window_geometry(session, x_window), moved, "window at the saved position")
        equal(_background(image), GREEN, "saved background at the next start")
        close_window(session, window["hwnd"])
        ran(again.wait(), "again.vek")
    finally:
        _clear(session)
    return "saved %r" % values


test_background_and_position_are_saved_and_used_at_the_next_start.own_session = True


def test_save_settings_without_font_or_background_deletes_them(session):
    # Sixteen fields (no face) and two colour fields: both are ignored, so
    # the console has neither a font nor a background of its own.
    session.wine_tool("reg", "add", KEY, "/v", "Font", "/t", "REG_SZ", "/d",
                      "(255,0,0),-16,0,0,0,400,0,0,0,0,0,0,0,49", "/f")
    session.wine_tool("reg", "add", KEY, "/v", "Color", "/t", "REG_SZ", "/d", "(0,0)", "/f")
    try:
        program, _, x_window = start_console(session, "plain", WAIT_SCRIPT)
        geometry = window_geometry(session, x_window)
        image = settled_screenshot(session, x_window, os.path.join(session.tmp, "plain.png"),
                                   lambda i: _background(i) == (255, 255, 255))
        equal(_background(image), (255, 255, 255), "background with an ignored Color")
        _save_settings(session, x_window)
        values = _values(session)
        xdotool(session, "type", "q")
        ran(program.wait(), "plain.vek")
    finally:
        _clear(session)
    equal(values, {"Position": "(%d,%d,%d,%d)" % geometry}, "values after Save Settings")


def test_font_from_the_dialog_resizes_and_is_saved(session):
    _clear(session)
    try:
        program, _, x_window = start_console(session, "font", WAIT_SCRIPT)
        before = window_geometry(session, x_window)
        _choose(session, x_window, ["Up", "Up", "Up", "Return"], "Font")
        dialog = session.wait_for_window(lambda w: w["title"] == "Font" and w["visible"],
                                         timeout=10)
        check(dialog is not None, "the font dialog did not open")
        time.sleep(0.3)
        xdotool(session, "key", "Return")  # the first fixed-pitch font offered
        deadline = time.monotonic() + 10
        while window_geometry(session, x_window) == before and time.monotonic() < deadline:
            time.sleep(0.1)
        after = window_geometry(session, x_window)
        check(after[2:] != before[2:], "the window kept its size %r" % (before,))
        _save_settings(session, x_window)
        values = _values(session)
        xdotool(session, "type", "q")
        ran(program.wait(), "font.vek")
        font = values.get("Font", "")
        fields = font.split(",", 16)
        check(len(fields) == 17 and fields[16].startswith('"') and len(fields[16]) > 2,
              "saved Font %r" % font)
        # The next start comes up at the saved place and size.
        again, window, x_window = start_console(session, "again", WAIT_SCRIPT)
        equal(window_geometry(session, x_window), after, "window with the saved font")
        close_window(session, window["hwnd"])
        ran(again.wait(), "again.vek")
    finally:
        _clear(session)
    return "saved Font %s" % font


test_font_from_the_dialog_resizes_and_is_saved.own_session = True
