"""The console's saved settings as it is made: Position places the window,
Color is the background it is painted on, Font is the font and text colour
its cells are measured and drawn with; missing or malformed values leave
the system fixed font on white at the default place and 80 x 25 size."""
import os
import subprocess
import tempfile
import time

from win32_testing import (CELL, CLIENT_ORIGIN, EXE, check, close_window, drag, equal,
                           keep_artifact, ran, send_to_window, settled_screenshot, start_console,
                           window_geometry, windows_path)

KEY = r"HKLM\SOFTWARE\Brenik\TavroW32"
WHITE = (255, 255, 255)
NAVY = (0, 0, 128)
# Wine's system metrics the default size is made of: SM_CXFRAME and
# SM_CYFRAME, SM_CYCAPTION, SM_CXVSCROLL and SM_CYHSCROLL.
FRAME = 4
CAPTION = 19
SCROLL_BAR = 17
# "X" on columns 0, 2, 4 of row 0 and column 0 of rows 1 and 2; the cursor
# (and the caret) then waits on row 3.
SCRIPT = 'printf("X X X\\nX\\nX\\n");\ngetch();\n'
INKED_ROWS = {0: [0, 2, 4], 1: [0], 2: [0]}
DEJAVU_RED = '(255,0,0),-16,0,0,0,400,0,0,0,0,0,0,0,49,"DejaVu Sans Mono"'


def _default_size(cell):
    return (80 * cell[0] + 2 * FRAME + SCROLL_BAR,
            25 * cell[1] + 2 * FRAME + CAPTION + SCROLL_BAR)


class _Shown:
    """One run of the script under some saved values: the console's outer
    rectangle and a screenshot once the text is painted."""

    def __init__(self, session, name, values, ready=None):
        for value_name, value in values.items():
            session.wine_tool("reg", "add", KEY, "/v", value_name, "/t", "REG_SZ", "/d", value,
                              "/f")
        try:
            program, window, x_window = start_console(session, "settings", SCRIPT, name)
            self.geometry = window_geometry(session, x_window)
            path = os.path.join(session.tmp, "settings-%s.png" % name)
            self.image = settled_screenshot(
                session, x_window, path,
                lambda image: ready is None or ready(image, self.geometry))
            keep_artifact(path)
            close_window(session, window["hwnd"])
            ran(program.wait(), name)
        finally:
            for value_name in values:
                session.wine_tool("reg", "delete", KEY, "/v", value_name, "/f")

    def size(self):
        return self.geometry[2:]

    def client_pixels(self, left, top, right, bottom):
        """Pixels of a client-area rectangle, as (x, y, (r, g, b))."""
        x0, y0 = CLIENT_ORIGIN
        return [(x, y, self.image.pixel(x0 + x, y0 + y))
                for y in range(top, bottom) for x in range(left, right)]


def _painted_on_white(image, geometry=None):
    return all(image.dark_cells(CLIENT_ORIGIN, CELL, row) == cells
               for row, cells in INKED_ROWS.items())


def _inked_cells(shown, cell, row, inked):
    """Columns of the cells of [row] that hold a pixel inked(pixel) holds."""
    width, height = cell
    pixels = shown.client_pixels(0, row * height, 80 * width, (row + 1) * height)
    return sorted({x // width for x, y, p in pixels if inked(p)})


def test_saved_position_places_the_window(session):
    default = _Shown(session, "default", {}, _painted_on_white)
    equal(default.size(), _default_size(CELL), "outer size with no saved position")
    placed = _Shown(session, "placed", {"Position": "(10,20,500,300)"})
    equal(placed.geometry, (10, 20, 500, 300), "outer rectangle from the saved position")
    # Only the whole value counts: anything less leaves the default size.
    for n, value in enumerate(["(1,2)", "(10,20,500)", "10,20,500,300", "(10,20,x,300)", ""]):
        shown = _Shown(session, "malformed-position-%d" % n, {"Position": value},
                       _painted_on_white)
        equal(shown.size(), _default_size(CELL), "outer size for Position %r" % value)
    return "default outer size %dx%d" % default.size()


test_saved_position_places_the_window.own_session = True


def test_saved_background_colour(session):
    shown = _Shown(session, "navy", {"Color": "(0,0,128)"},
                   lambda image, geometry: image.pixel(CLIENT_ORIGIN[0] + 200,
                                                       CLIENT_ORIGIN[1] + 200) == NAVY)
    width, height = CELL
    # Below the text and the cursor's row, and in row 0 between the cells
    # that hold text, everything is background.
    below = shown.client_pixels(0, 4 * height, 80 * width, 25 * height)
    equal([p for x, y, p in below if p != NAVY], [], "non-navy pixels below the text")
    gap = shown.client_pixels(5 * width, 0, 80 * width, height)
    equal([p for x, y, p in gap if p != NAVY], [], "non-navy pixels right of row 0's text")
    # The system fixed font keeps its default (black) text colour.
    for row, cells in INKED_ROWS.items():
        equal(_inked_cells(shown, CELL, row, lambda p: sum(p) < 60), cells,
              "cells with black text in row %d" % row)
    # A malformed colour leaves white.
    for n, value in enumerate(["(0,0)", "0,0,128", "(0,0,blue)"]):
        other = _Shown(session, "malformed-colour-%d" % n, {"Color": value}, _painted_on_white)
        rest = other.client_pixels(0, 4 * height, 80 * width, 25 * height)
        equal([p for x, y, p in rest if p != WHITE], [], "non-white pixels for Color %r" % value)


test_saved_background_colour.own_session = True


RED = (255, 0, 0)


def _blend(p, ink, background, tolerance=24):
    """True when [p] can be a smoothed edge of text drawn in [ink] on
    [background]: every channel between the two, and not dark (as the
    default black text would be)."""
    return max(p) >= 60 and all(
        min(ink[i], background[i]) - tolerance <= p[i] <= max(ink[i], background[i]) + tolerance
        for i in range(3))


def _red(p):
    # Red text blended into a white or navy background keeps red strongest.
    return p[0] >= 128 and p[0] > p[1] + 60 and p[0] > p[2] + 60


def _cell_of(size):
    """The cell of a console whose outer [size] is the default for 80 x 25
    cells of it."""
    extra = [d - n * c for d, n, c in zip(_default_size(CELL), (80, 25), CELL)]
    return tuple((d - e) // n for d, e, n in zip(size, extra, (80, 25)))


def test_saved_font_sets_cells_and_text_colour(session):
    cases = [
        ("dejavu", {"Font": DEJAVU_RED}, WHITE),
        ("dejavu-on-navy", {"Font": DEJAVU_RED, "Color": "(0,0,128)"}, NAVY),
        # A face longer than a font description holds is cut, not overflowed.
        ("long-face", {"Font": DEJAVU_RED.replace('Mono"', "Mono" + "Q" * 40 + '"')}, WHITE),
    ]
    notes = []
    for name, values, background in cases:
        caret = tuple(255 - c for c in background)  # the caret inverts its cell

        def ready(image, geometry):
            cell = _cell_of(geometry[2:])
            red = sum(_red(image.pixel(CLIENT_ORIGIN[0] + x, CLIENT_ORIGIN[1] + y))
                      for x in range(60) for y in range(60))
            top = CLIENT_ORIGIN[1] + 3 * cell[1]
            return red > 20 and image.pixel(CLIENT_ORIGIN[0] + 1, top + 1) == caret

        shown = _Shown(session, name, values, ready)
        # The window is sized for 80 x 25 cells of the font.
        width, height = shown.size()
        cell = _cell_of((width, height))
        equal(_default_size(cell), (width, height),
              "%s: outer size %dx%d holds 80 x 25 whole cells" % (name, width, height))
        check(cell != CELL, "%s: the cell stayed %dx%d" % (name, cell[0], cell[1]))
        # The caret is one cell at the cursor, on the row after the text.
        row = shown.client_pixels(0, 3 * cell[1], 80 * cell[0], 4 * cell[1])
        equal(sorted({(x, y) for x, y, p in row if p == caret}),
              [(x, 3 * cell[1] + y) for x in range(cell[0]) for y in range(cell[1])],
              "%s: the caret's pixels" % name)
        for row, cells in INKED_ROWS.items():
            equal(_inked_cells(shown, cell, row, _red), cells,
                  "%s: cells with red text in row %d" % (name, row))
        text = shown.client_pixels(0, 0, 80 * cell[0], 3 * cell[1])
        other = [p for x, y, p in text if not _blend(p, RED, background)]
        check(not other, "%s: text pixels not in the text colour: %r" % (name, other[:10]))
        below = shown.client_pixels(0, 4 * cell[1], 80 * cell[0], 25 * cell[1])
        equal([p for x, y, p in below if p != background], [],
              "%s: pixels below the text that are not background" % name)
        notes.append("%s cell %dx%d" % (name, cell[0], cell[1]))
    # Sixteen fields (no face name) or a missing colour field is ignored.
    for n, value in enumerate([DEJAVU_RED.rsplit(",", 1)[0],
                               DEJAVU_RED.replace('"DejaVu Sans Mono"', '""'),
                               DEJAVU_RED.replace("(255,0,0)", "(255,0)"),
                               # Longer than the 300 bytes a value is read into.
                               DEJAVU_RED.replace('Mono"', "Mono" + "Q" * 300 + '"')]):
        shown = _Shown(session, "malformed-font-%d" % n, {"Font": value}, _painted_on_white)
        equal(shown.size(), _default_size(CELL), "outer size for Font %r" % value)
        for row, cells in INKED_ROWS.items():
            equal(shown.image.dark_cells(CLIENT_ORIGIN, CELL, row), cells,
                  "Font %r: cells drawn in row %d" % (value, row))
    return ", ".join(notes)


test_saved_font_sets_cells_and_text_colour.own_session = True


SIZE_SCRIPT = ('printf("sizes\\n");\n'
               'for (i = 0; i < 3; i++) {\n'
               '  s = ScreenSize();\n'
               '  printf("size %d %d\\n", s.col, s.row);\n'
               '  getch();\n'
               '}\n')


def _client_size(image, background):
    """Pixel width and height of the client area: the runs of background
    from the client origin along a row and a column clear of text and
    caret (the scroll bar is hidden while there is nothing to scroll)."""
    x0, y0 = CLIENT_ORIGIN
    width = 0
    while image.pixel(x0 + width, y0 + 60) == background:
        width += 1
    height = 0
    while image.pixel(x0 + 300, y0 + height) == background:
        height += 1
    return width, height


def test_console_sizes_to_whole_cells(session):
    session.wine_tool("reg", "add", KEY, "/v", "Color", "/t", "REG_SZ", "/d", "(0,0,128)", "/f")
    try:
        program, _, x_window = start_console(session, "sizes", SIZE_SCRIPT)
        clients = []
        shrunk = None
        for step in range(3):
            if step < 2:
                path = os.path.join(session.tmp, "sizes-%d.png" % step)
                image = settled_screenshot(
                    session, x_window, path,
                    lambda image: image.pixel(CLIENT_ORIGIN[0] + 300, CLIENT_ORIGIN[1] + 5) == NAVY)
                keep_artifact(path)
                clients.append(_client_size(image, NAVY))
            x, y, outer_width, outer_height = window_geometry(session, x_window)
            corner = (x + outer_width - 2, y + outer_height - 2)
            if step == 0:
                # Not by whole cells: the window snaps to them.
                drag(session, corner, (corner[0] - 103, corner[1] - 53))
            elif step == 1:
                # Far past the top left.
                drag(session, corner, (x + 2, y + 2))
                shrunk = window_geometry(session, x_window)
            # The script reads the size again.
            send_to_window(session, x_window, "type", "k", delay=20)
        result = program.wait()
    finally:
        session.wine_tool("reg", "delete", KEY, "/v", "Color", "/f")
    ran(result, "sizes.vek")
    equal(result.exit_code, 0, "exit code")
    sizes = [tuple(int(n) for n in line.split()[1:]) for line in result.transcript.splitlines()
             if line.startswith("size ")]
    width, height = CELL
    # At creation the outer size is the one chosen, cells or not; the
    # console takes as many whole cells as fit.
    expected = [(w // width, h // height) for w, h in clients] + [(1, 1)]
    equal(sizes, expected, "columns and rows for client areas %r, then shrunk" % clients)
    w, h = clients[1]
    equal((w % width, h % height), (0, 0), "client area %dx%d in whole cells" % (w, h))
    # The smallest tracking size is one cell and a pixel more than the frame
    # (the scroll bar was hidden when the drag began).
    equal(shrunk[2:], (2 * FRAME + width + 1, 2 * FRAME + CAPTION + height + 1),
          "outer size after shrinking past one cell")
    return "client areas %r" % clients


test_console_sizes_to_whole_cells.own_session = True


# Line i holds an X at column i % 20, so each row tells which line it shows.
SCROLL_SCRIPT = ('for (i = 0; i < 60; i++) {\n'
                 '  for (j = 0; j < i % 20; j++) printf(" ");\n'
                 '  printf("X\\n");\n'
                 '}\n'
                 'getch();\n')


def _shows_top_line(image, top, rows):
    return all(image.dark_cells(CLIENT_ORIGIN, CELL, row, columns=20) == [(top + row) % 20]
               for row in range(min(rows, 60 - top)))


def test_scroll_bar_moves_the_view(session):
    program, window, x_window = start_console(session, "scroll", SCROLL_SCRIPT)
    x, y, width, height = window_geometry(session, x_window)
    # The default console has 26 whole rows (its height counts a horizontal
    # scroll bar it does not have); 61 lines leave 35 as the last top line.
    client_height = height - 2 * FRAME - CAPTION
    rows = client_height // CELL[1]
    last_top = 61 - rows
    bar_x = x + width - FRAME - SCROLL_BAR // 2
    up_arrow = y + CLIENT_ORIGIN[1] + SCROLL_BAR // 2
    down_arrow = y + height - FRAME - SCROLL_BAR // 2
    trough_top = up_arrow + SCROLL_BAR
    trough_bottom = down_arrow - SCROLL_BAR
    steps = [
        ("the end", None, last_top),
        ("a line up", up_arrow, last_top - 1),
        ("a page up", trough_top, last_top - 1 - rows),
        ("a line down", down_arrow, last_top - rows),
        ("a page down, stopping at the end", trough_bottom, last_top),
        # The thumb lies at the bottom of the trough; dragging it up past
        # the trough tracks to line 0.
        ("the thumb dragged to the top", (trough_bottom - 2, y), 0),
    ]
    notes = []

    def click(click_y):
        subprocess.run(["xdotool", "mousemove", str(bar_x), str(click_y), "click", "1"],
                       env=session.env, capture_output=True, timeout=30)

    previous_top = None
    try:
        for n, (what, click_y, top) in enumerate(steps):
            path = os.path.join(session.tmp, "scroll-%d.png" % n)
            shows = lambda image: _shows_top_line(image, top, rows)
            if isinstance(click_y, tuple):
                drag(session, (bar_x, click_y[0]), (bar_x, click_y[1]))
            elif click_y is not None:
                click(click_y)
                image = settled_screenshot(session, x_window, path, shows, timeout=4)
                if not shows(image) and _shows_top_line(image, previous_top, rows):
                    # A click the busy X server dropped changed nothing: it
                    # is given once more (one that arrived would have moved
                    # the view).
                    click(click_y)
            image = settled_screenshot(session, x_window, path, shows)
            keep_artifact(path)
            shown = [image.dark_cells(CLIENT_ORIGIN, CELL, row, columns=20) for row in range(3)]
            check(_shows_top_line(image, top, rows),
                  "after %s: expected line %d at the top; rows 0-2 hold X at %r"
                  % (what, top, shown))
            notes.append(str(top))
            previous_top = top
    finally:
        close_window(session, window["hwnd"])
    ran(program.wait(), "scroll.vek")
    return "top lines " + ", ".join(notes)


test_scroll_bar_moves_the_view.own_session = True


FAST_LINES = 5000
# The script times its own output and leaves the milliseconds in a file, so
# that nothing touches the display while it writes (screenshots taken
# meanwhile would hide the cost: the X server then answers faster).
FAST_SCRIPT = ('start = clock();\n'
               'for (i = 0; i < %d; i++) {\n'
               '  for (j = 0; j < i %% 20; j++) printf(" ");\n'
               '  printf("X\\n");\n'
               '}\n'
               'f = fopen("written.txt", "w");\n'
               'fprintf(f, "%%d", (clock() - start) * 1000 / CLOCKS_PER_SEC);\n'
               'fclose(f);\n'
               'getch();\n' % FAST_LINES)


def test_fast_output_ends_on_its_last_lines(session):
    """Lines written as fast as a loop makes them, past the line limit: the
    view ends on the last of them and the scroll bar shows its thumb at the
    bottom. Redrawing the scroll bar or moving the pixels once per line took
    about 9 ms a line under Wine: 45 s for these lines."""
    folder = tempfile.mkdtemp(dir=session.tmp)
    with open(os.path.join(folder, "fast.vek"), "w") as f:
        f.write(FAST_SCRIPT)
    program = session.start_program(EXE, "fast.vek", cwd=folder, timeout=120)
    written = os.path.join(folder, "written.txt")
    deadline = time.monotonic() + 100
    while not os.path.exists(written) and time.monotonic() < deadline and program.running():
        time.sleep(0.1)
    time.sleep(0.2)  # the file is closed right after it appears
    check(os.path.exists(written), "the output did not end")
    with open(written) as f:
        milliseconds = int(f.read() or "-1")
    window = session.wait_for_window(
        lambda w: w["class"].startswith("Tavro") and not w["iconic"],
        pid=program.child_pid(), timeout=15)
    x_window = session.find_window("^fast - Tavro$", timeout=15)
    check(window is not None and x_window is not None, "no console window")
    x, y, width, height = window_geometry(session, x_window)
    rows = (height - 2 * FRAME - CAPTION) // CELL[1]
    first = FAST_LINES + 1 - rows  # the last row is the cursor's empty line
    bar_x = width - FRAME - SCROLL_BAR // 2
    trough_top = CLIENT_ORIGIN[1] + SCROLL_BAR
    trough_bottom = height - FRAME - SCROLL_BAR
    trough = trough_bottom - trough_top

    def last_lines(image):
        return all(image.dark_cells(CLIENT_ORIGIN, CELL, row, columns=20) == [(first + row) % 20]
                   for row in range(rows - 1))

    def thumb_rows(image):
        colour = image.pixel(bar_x, trough_top + 1)
        return [v for v in range(trough_top, trough_bottom) if image.pixel(bar_x, v) != colour]

    def at_bottom(marked):
        return bool(marked) and min(marked) > trough_top + 3 * trough // 4

    path = os.path.join(session.tmp, "fast.png")
    try:
        image = settled_screenshot(session, x_window, path,
                                   lambda image: last_lines(image) and at_bottom(thumb_rows(image)))
        keep_artifact(path)
        shown = [image.dark_cells(CLIENT_ORIGIN, CELL, row, columns=20) for row in range(3)]
        check(last_lines(image), "expected line %d at the top; rows 0-2 hold X at %r"
              % (first, shown))
        marked = thumb_rows(image)
        check(at_bottom(marked), "the thumb is not drawn at the bottom (rows %r)" % marked[:5])
        check(0 <= milliseconds < 10000, "the output took %d ms" % milliseconds)
    finally:
        close_window(session, window["hwnd"])
    ran(program.wait(), "fast.vek")
    return "%d lines written in %d ms" % (FAST_LINES, milliseconds)


test_fast_output_ends_on_its_last_lines.own_session = True


def test_vekpath_setting_joins_the_include_search(session):
    """The VEKPATH value of the settings key is searched for an include
    after the script's own folders and before the program's directory."""
    library = tempfile.mkdtemp(dir=session.tmp)
    with open(os.path.join(library, "fromsetting.vek"), "w") as f:
        f.write('printf("included from the setting\\n");\n')
    folder = tempfile.mkdtemp(dir=session.tmp)
    with open(os.path.join(folder, "uses.vek"), "w") as f:
        f.write('#include "fromsetting.vek"\n')
    session.wine_tool("reg", "add", KEY, "/v", "VEKPATH", "/t", "REG_SZ", "/d",
                      "C:\\nonexistent;" + windows_path(library), "/f")
    try:
        result = session.run(EXE, "uses.vek", cwd=folder, timeout=30)
    finally:
        session.wine_tool("reg", "delete", KEY, "/v", "VEKPATH", "/f")
    ran(result, "uses.vek")
    equal((result.exit_code, result.transcript), (0, "included from the setting\n"),
          "exit code and transcript")
    result = session.run(EXE, "uses.vek", cwd=folder, timeout=30)
    equal(result.exit_code, 255, "exit code without the setting")
