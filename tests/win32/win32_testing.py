"""What the Windows-only tests share: the programs under test, checks that
say what went wrong, and reading screenshots."""
import os
import shutil
import subprocess
import tempfile
import time

from wine_session import ROOT, windows_path  # noqa: F401  (re-exported)

EXE = os.path.join(ROOT, "build", "win32", "TavroW32.exe")
HELPERS = os.path.join(ROOT, "build", "win32", "tests", "win32")
PROBE = os.path.join(HELPERS, "platform_probe.exe")

# Window styles and class styles the tests look for.
WS_OVERLAPPEDWINDOW = 0x00CF0000
WS_VSCROLL = 0x00200000
WS_MINIMIZE = 0x20000000
WS_EX_TOPMOST = 0x00000008
CS_VREDRAW = 0x0001
CS_HREDRAW = 0x0002

# Wine draws the frame of a window itself (no window manager): the client
# area starts at this offset in the window's X image, and the system fixed
# font's cell is this size. test_console measures both through the program.
CLIENT_ORIGIN = (4, 23)
CELL = (8, 14)

MESSAGE_BOX_CLASS = "#32770"
SYSTEM_DEFAULT_CAPTION = "Error"  # what a message box shows for no caption


class CheckFailed(AssertionError):
    pass


def check(condition, what):
    if not condition:
        raise CheckFailed(what)


def equal(got, expected, what):
    if got != expected:
        raise CheckFailed("%s:\n    expected %r\n    got      %r" % (what, expected, got))


def ran(result, what):
    """The run ended by itself (no time-out) and the launcher saw its code."""
    check(not result.timed_out, "%s timed out (%r)" % (what, result))
    check(result.exit_code is not None, "%s: no exit code (%r)" % (what, result))


def report_values(transcript):
    """The "name value" lines a probe writes, as a dict of strings."""
    values = {}
    for line in transcript.splitlines():
        name, _, value = line.partition(" ")
        values[name] = value
    return values


def wait_for_box(session, pid, timeout=15, seen=()):
    """A message box of the process that is not among [seen] handles, once
    its text is set (a box exists a moment before it has its text)."""
    box = session.wait_for_window(
        lambda w: w["class"] == MESSAGE_BOX_CLASS and w["hwnd"] not in seen and w["text"],
        pid=pid, timeout=timeout)
    check(box is not None, "no message box of process %r appeared" % pid)
    return box


ARTIFACTS = os.path.join(ROOT, "build", "test-artifacts")


def keep_artifact(path):
    """Copies a file a test made (a screenshot) where it outlives the session."""
    os.makedirs(ARTIFACTS, exist_ok=True)
    shutil.copy(path, ARTIFACTS)


def close_window(session, hwnd):
    session.wine_tool(session.helper("window_probe.exe"), "close", str(hwnd))


def settled_screenshot(session, x_window, path, ready, timeout=10):
    """Screenshots a window until ready(image) holds (a window is black
    until it is painted, and painting follows its message loop), or the
    time is up; returns the last image."""
    deadline = time.monotonic() + timeout
    while True:
        image = Image(session.screenshot(x_window, path))
        if ready(image) or time.monotonic() > deadline:
            return image
        time.sleep(0.05)


class Image:
    """An RGB screenshot: pixel(x, y) gives (r, g, b)."""

    def __init__(self, path):
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                              capture_output=True, timeout=60).stdout
        fields = []
        pos = 0
        while len(fields) < 4:  # P6, width, height, maximum
            while data[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        check(fields[0] == b"P6", "screenshot is not a PPM image")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = data[pos + 1:]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def count(self, predicate, left=0, top=0, right=None, bottom=None):
        right = self.width if right is None else right
        bottom = self.height if bottom is None else bottom
        return sum(1 for y in range(top, bottom) for x in range(left, right)
                   if predicate(self.pixel(x, y)))

    def dark_cells(self, origin, cell, row, columns=80):
        """Columns of the cells of text row [row] that hold a dark pixel."""
        (x0, y0), (width, height) = origin, cell
        top = y0 + row * height
        xs = self.dark_columns(top, top + height, left=x0, right=x0 + columns * width)
        return sorted({(x - x0) // width for x in xs})

    def dark_columns(self, top, bottom, left=0, right=None):
        """x positions in [left, right) that hold a dark pixel in the band."""
        right = self.width if right is None else right
        return [x for x in range(left, right)
                if any(sum(self.pixel(x, y)) < 200 for y in range(top, bottom))]


def window_geometry(session, x_window):
    """(x, y, width, height) of an X window: with no window manager Wine's
    X window holds the whole frame, so this is the outer window rectangle."""
    r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(x_window)],
                       env=session.env, capture_output=True, text=True, timeout=30)
    fields = dict(line.split("=", 1) for line in r.stdout.split() if "=" in line)
    check("WIDTH" in fields, "no geometry for X window %r: %r" % (x_window, r.stderr))
    return tuple(int(fields[name]) for name in ("X", "Y", "WIDTH", "HEIGHT"))


def files_folder(session, files):
    """A fresh folder in the session's temporary folder holding [files]
    (name -> text; a name may lead through subfolders)."""
    folder = tempfile.mkdtemp(dir=session.tmp)
    for name, text in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
    return folder


def start_console(session, name, script, what=None):
    """Runs [script] as <name>.vek from a fresh folder; returns the program,
    its window and the console's X window once both are up. [what] heads
    the failure messages."""
    label = "%s: " % what if what else ""
    folder = files_folder(session, {name + ".vek": script})
    program = session.start_program(EXE, name + ".vek", cwd=folder, timeout=60)
    window = session.wait_for_window(
        lambda w: w["class"].startswith("Tavro") and not w["iconic"],
        pid=program.child_pid(), timeout=15)
    check(window is not None, label + "the console did not come up")
    x_window = session.find_window("^%s - Tavro$" % name, timeout=15)
    check(x_window is not None, label + "no console window on the display")
    return program, window, x_window


def xdotool(session, *argv):
    """Runs one xdotool command on the session's display."""
    subprocess.run(["xdotool"] + [str(a) for a in argv], env=session.env,
                   capture_output=True, timeout=30)


def send_to_window(session, x_window, kind=None, *words, delay=None):
    """Focuses [x_window], then sends [words] as xdotool's [kind] ("key"
    for key names, "type" for text), [delay] ms apart when given."""
    xdotool(session, "windowfocus", "--sync", x_window)
    if kind:
        xdotool(session, kind, *(["--delay", delay] if delay else []), *words)


def drag(session, start, end):
    """Presses the left button at [start], moves to [end] in two steps and
    lets go, as a hand does (screen coordinates)."""
    for argv in (["mousemove", str(start[0]), str(start[1])], ["mousedown", "1"],
                 ["mousemove", str((start[0] + end[0]) // 2), str((start[1] + end[1]) // 2)],
                 ["mousemove", str(end[0]), str(end[1])], ["mouseup", "1"]):
        xdotool(session, *argv)
        time.sleep(0.2)
