"""The program driven like a person would: a script writes to the console,
the window comes up showing it, and a key typed into the window is what
the script reads."""
import os
import subprocess
import tempfile
import time

from win32_testing import CELL, CLIENT_ORIGIN, EXE, Image, check, equal, ran

SCRIPT = 'printf("Hello from Vek\\n");\nc = getch();\nprintf("got %d\\n", c);\nreturn c;\n'


def _script(session):
    folder = tempfile.mkdtemp(dir=session.tmp)
    with open(os.path.join(folder, "e2e.vek"), "w") as f:
        f.write(SCRIPT)
    return folder


def test_posted_key_reaches_the_script(session):
    result = session.run(EXE, "e2e.vek", cwd=_script(session), keys="Q", timeout=30)
    ran(result, "e2e.vek")
    equal(result.exit_code, ord("Q"), "exit code (the key read)")
    equal(result.transcript, "Hello from Vek\ngot 81\n", "transcript")


def test_typed_key_and_painted_text(session):
    program = session.start_program(EXE, "e2e.vek", cwd=_script(session), timeout=60)
    # While the file runs the caption names it.
    x_window = session.find_window("^e2e - Tavro$", timeout=15)
    check(x_window is not None, "no window captioned for the running file")
    path = os.path.join(session.tmp, "e2e.png")
    (x0, y0), (width, height) = CLIENT_ORIGIN, CELL
    deadline = time.monotonic() + 10
    while True:
        shot = Image(session.screenshot(x_window, path))
        # "Hello from Vek" fills 14 cells of the first row.
        dark = shot.dark_columns(y0, y0 + height, left=x0, right=x0 + 20 * width)
        cells = sorted({(x - x0) // width for x in dark})
        if len(cells) >= 12 or time.monotonic() > deadline:
            break
        time.sleep(0.05)
    equal(cells, [c for c in range(14) if "Hello from Vek"[c] != " "], "cells of the first row")
    subprocess.run(["xdotool", "windowfocus", "--sync", str(x_window)], env=session.env,
                   timeout=30, capture_output=True)
    subprocess.run(["xdotool", "type", "--delay", "20", "z"], env=session.env, timeout=30,
                   capture_output=True)
    result = program.wait()
    ran(result, "e2e.vek")
    equal(result.exit_code, ord("z"), "exit code (the key typed)")
    equal(result.transcript, "Hello from Vek\ngot 122\n", "transcript")


test_typed_key_and_painted_text.own_session = True
