"""Console input typed like a person types it: gets sees the edited line,
and getc reads the Enter key as 13 and then 10."""
import os
import tempfile

from win32_testing import EXE, check, equal, ran, send_to_window, xdotool

SCRIPT = r'''
printf("ready\n");
gets(line);
printf("[%s]\n", line);
a = getc(stdin);
b = getc(stdin);
printf("%d %d\n", a, b);
'''


def _type(session, x_window, *keys):
    send_to_window(session, x_window)
    for key in keys:
        xdotool(session, "key", "--delay", "30", key)


def test_typed_line_is_edited_and_enter_reads_as_13_10(session):
    folder = tempfile.mkdtemp(dir=session.tmp)
    with open(os.path.join(folder, "typed.vek"), "w") as f:
        f.write(SCRIPT)
    program = session.start_program(EXE, "typed.vek", cwd=folder, timeout=60)
    x_window = session.find_window("^typed - Tavro$", timeout=15)
    check(x_window is not None, "no window captioned for the running file")
    _type(session, x_window, "a", "b", "BackSpace", "c", "Return", "Return")
    result = program.wait()
    ran(result, "typed.vek")
    equal(result.exit_code, 0, "exit code")
    # gets echoes what is typed (the backspace moves back over the b);
    # getc reads without echo.
    equal(result.transcript, "ready\nab\bc\n[ac]\n13 10\n", "transcript")


test_typed_line_is_edited_and_enter_reads_as_13_10.own_session = True
