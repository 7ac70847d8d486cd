"""The program driven like a person would: a script writes to the console,
the window comes up showing it, and a key typed into the window is what
the script reads."""
import os

from win32_testing import (CELL, CLIENT_ORIGIN, EXE, check, equal, files_folder, keep_artifact, ran,
                           send_to_window, settled_screenshot)

SCRIPT = 'printf("Hello from Vek\\n");\nc = getch();\nprintf("got %d\\n", c);\nreturn c;\n'


def _script(session):
    return files_folder(session, {"e2e.vek": SCRIPT})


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
    text = "Hello from Vek"
    expected = [c for c in range(len(text)) if text[c] != " "]
    shot = settled_screenshot(session, x_window, path,
                              lambda image: image.dark_cells(CLIENT_ORIGIN, CELL, 0) == expected)
    keep_artifact(path)
    equal(shot.dark_cells(CLIENT_ORIGIN, CELL, 0), expected, "cells of the first row")
    send_to_window(session, x_window, "type", "z", delay=20)
    result = program.wait()
    ran(result, "e2e.vek")
    equal(result.exit_code, ord("z"), "exit code (the key typed)")
    equal(result.transcript, "Hello from Vek\ngot 122\n", "transcript")


test_typed_key_and_painted_text.own_session = True
