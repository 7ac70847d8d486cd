"""The interactive shell driven like a person: an empty command line opens
it, and commands are typed into the console window."""
import os
import tempfile

from win32_testing import EXE, check, equal, ran, send_to_window, windows_path, xdotool

FILES = {
    "hi.vek": 'main() { printf("hello from hi\\n"); return 0; }\n',
    "aXbc.vek": 'main() { printf("ran aXbc\\n"); return 0; }\n',
    "autoload.vek": (
        'oncommand(line) { if (!strcmp(line, "greet")) strcpy(line, "hi"); }\n'
        'onkey(line, pos, key, ext, printable) { if (key == \'#\') key = \'i\'; return 0; }\n'
        # The first registration answers nothing, the second the first name.
        'ShellFilterCommand("onkey");\n'
        'second = ShellFilterCommand("oncommand");\n'
        'ShellFilterCharacter("onkey", 1);\n'
        'printf("filters %s\\n", second);\n'),
}


def _without_redraws(text):
    """A console resized while a line is edited has the line written again:
    as many backspaces as the cursor was in, then the same characters. On a
    loaded machine the window's late size notice can land mid-line; what
    the user sees is unchanged, so the redraw is taken out."""
    out, i = [], 0
    while i < len(text):
        if text[i] != "\b":
            out.append(text[i])
            i += 1
            continue
        k = len(text[i:]) - len(text[i:].lstrip("\b"))
        before = "".join(out[-k:]) if len(out) >= k else None
        if before is not None and text[i + k:i + 2 * k] == before:
            i += 2 * k
        else:
            out.append(text[i:i + k])
            i += k
    return "".join(out)


def _type(session, x_window, *steps):
    send_to_window(session, x_window)
    for kind, text in steps:
        xdotool(session, kind, "--delay", "40", *([text] if kind == "type" else text.split()))


def test_shell_runs_typed_commands_with_editing_break_and_filters(session):
    folder = tempfile.mkdtemp(dir=session.tmp)
    for name, text in FILES.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    program = session.start_program(EXE, "", cwd=folder, timeout=90)
    x_window = session.find_window("^Tavro for Windows/32$", timeout=15)
    check(x_window is not None, "no console window for the shell")
    prompt = "[Tavro  %s]: " % windows_path(folder)
    # One typed line per prompt: a person waits for the prompt, and keys
    # typed while a command still runs belong to that command (a break
    # would end it instead of the line).
    lines = [[("type", "hi"), ("key", "Return")],
             [("type", "abc"), ("key", "Left Left"), ("type", "X"), ("key", "Return")],
             [("type", "hi"), ("key", "ctrl+Break")],
             [("type", "h#"), ("key", "Return")],
             [("type", "greet"), ("key", "Return")],
             [("type", "Exit"), ("key", "Return")]]
    for k, steps in enumerate(lines):
        check(program.wait_for_transcript(prompt, k + 1),
              "no prompt %d: %r" % (k + 1, program.transcript_so_far()))
        _type(session, x_window, *steps)
    result = program.wait()
    ran(result, "the shell")
    equal(result.exit_code, 0, "exit code")
    check("filters" in result.transcript, "autoload did not run: %r" % result.transcript)
    tail = _without_redraws(result.transcript[result.transcript.index("filters"):])
    # What was typed is echoed; the cursor moves between keys are not text.
    expected = ("filters onkey\n"
                + prompt + "hi\nhello from hi\n"
                + prompt + "abc" + "Xbc" + "\nran aXbc\n"
                + prompt + "hi\n"
                + prompt + "hi\nhello from hi\n"
                + prompt + "greet\nhello from hi\n"
                + prompt + "Exit\n")
    equal(tail, expected, "transcript after the banner")


test_shell_runs_typed_commands_with_editing_break_and_filters.own_session = True
