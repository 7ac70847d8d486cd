"""Stopping a running script from its console window: Ctrl+Break ends an
endless loop with ^C and exit code 0; closing the window ends the run with
255."""

from win32_testing import EXE, check, close_window, equal, files_folder, ran, send_to_window

LOOP = 'printf("go\\n");\nwhile ( 1 )\n   ;\n'
# A function's loop of int steps, which runs without the general operator.
STEP_LOOP = 'main()\n{\n   i = 0;\n   printf("go\\n");\n   for ( ;; )\n      i++;\n}\n'


def _script(session, text):
    return files_folder(session, {"loop.vek": text})


def _console(session, program):
    window = session.wait_for_window(
        lambda w: w["class"].startswith("Tavro") and not w["iconic"],
        pid=program.child_pid(), timeout=15)
    check(window is not None, "the console did not come up")
    return window


def _ctrl_break_ends(session, text):
    program = session.start_program(EXE, "loop.vek", cwd=_script(session, text), timeout=60)
    _console(session, program)
    x_window = session.find_window("^loop - Tavro$", timeout=15)
    check(x_window is not None, "no window captioned for the running file")
    send_to_window(session, x_window, "key", "ctrl+Break")
    result = program.wait()
    ran(result, "loop.vek after Ctrl+Break")
    equal(result.exit_code, 0, "exit code after Ctrl+Break")
    equal(result.transcript, "go\n\n^C\n", "transcript")


def _closing_ends(session, text):
    program = session.start_program(EXE, "loop.vek", cwd=_script(session, text), timeout=60)
    window = _console(session, program)
    close_window(session, window["hwnd"])
    result = program.wait()
    ran(result, "loop.vek after closing its console")
    equal(result.exit_code, 255, "exit code after closing the console")
    check(result.transcript.startswith("go\n"), "transcript %r" % result.transcript)


def test_ctrl_break_ends_an_endless_loop(session):
    _ctrl_break_ends(session, LOOP)


test_ctrl_break_ends_an_endless_loop.own_session = True


def test_ctrl_break_ends_a_function_loop_of_int_steps(session):
    _ctrl_break_ends(session, STEP_LOOP)


test_ctrl_break_ends_a_function_loop_of_int_steps.own_session = True


def test_closing_the_console_ends_the_run_with_255(session):
    _closing_ends(session, LOOP)


def test_closing_the_console_ends_a_function_loop_of_int_steps(session):
    _closing_ends(session, STEP_LOOP)
