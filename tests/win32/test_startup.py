"""The Windows program's start: its console window, the error box, exit
codes, and what an unattended run records."""
import os
import re
import tempfile

from win32_testing import (CS_HREDRAW, CS_VREDRAW, EXE, SYSTEM_DEFAULT_CAPTION, WS_EX_TOPMOST,
                           WS_OVERLAPPEDWINDOW, WS_VSCROLL, Image, check, equal, files_folder, ran,
                           wait_for_box, windows_path)

MSG_0001 = '0001: Unable to open source file "%s" for reading.'
MSG_1403 = '1403: Could not locate function "%s".'
MSG_8000 = "8000: Stack space is too low to continue."
ERROR_NEAR = 'Error near: File "%s", Line Number %u'

# The banner and usage text, then three contact lines: the first starts
# with a line feed, and each ends with one.
BANNER = (
    "TavroW32: Vek interpreter version 2.11.GA\n"
    "\n\nSYNTAX: TavroW32 [/BIND=<Exe>] <Code> | <<VekFileSpec | BatchSpec> arg1 arg2 ...>\n"
    "Where:\n"
    "   /BIND=Exe     - Turn your Vek code into an executable named <Exe>\n"
    "   Code          - Text code to be interpreted by TavroW32\n"
    '   VekFileSpec   - Executable text file ending with the extension "vek"\n'
    '   BatchSpec     - File ending with extension "BAT" will be executed between\n'
    '                   "GOTO TAVRO_EXIT" and ":TAVRO_EXIT".\n'
    "   arg1 ...      - arguments passed to main(argc,argv) in the Exec or Batch\n\n"
    "Examples: TavroW32 hello.vek\n"
    '          TavroW32 printf("Hello World!\\n")\n')
CONTACT_LINES = re.compile(r"^\n[^\n]+\n[^\n]+\n[^\n]+\n")


def _consoles(session, pid):
    return [w for w in session.windows(pid) if w["class"].startswith("Tavro")]


def test_console_window_and_error_box(session):
    """Without the automation setting an error shows in a box owned by the
    minimized console window."""
    program = session.start_program(EXE, "no_such_function()", transcript=False)
    pid = program.child_pid()
    box = wait_for_box(session, pid)
    consoles = _consoles(session, pid)
    equal(len(consoles), 1, "console windows of the program")
    console = consoles[0]
    equal(console["class"], "Tavro%08X" % console["instance"], "class name")
    equal(console["title"], "Tavro for Windows/32", "caption")
    equal(console["iconic"], 1, "minimized")
    style = WS_OVERLAPPEDWINDOW | WS_VSCROLL
    equal(console["style"] & style, style, "window style")
    equal(console["class_style"], CS_HREDRAW | CS_VREDRAW, "class style")
    equal(console["window_extra"], 4, "window extra bytes")
    equal(console["class_extra"], 0, "class extra bytes")
    check(console["extra0"] != 0, "the console record is not in extra word 0")

    equal(box["text"], MSG_1403 % "no_such_function", "error box text")
    equal(box["title"], SYSTEM_DEFAULT_CAPTION, "error box caption")
    equal(box["owner"], console["hwnd"], "error box owner")
    check(box["exstyle"] & WS_EX_TOPMOST, "error box is not system-modal (topmost)")
    x_window = session.find_window("^%s$" % SYSTEM_DEFAULT_CAPTION, timeout=5)
    check(x_window is not None, "the box has no X window")
    shot = Image(session.screenshot(x_window, os.path.join(session.tmp, "box.png")))
    red = shot.count(lambda p: p[0] > 180 and p[1] < 90 and p[2] < 90)
    check(red > 30, "no stop icon in the error box (%d red pixels)" % red)

    session.press_ok(box["hwnd"])
    result = program.wait()
    ran(result, "program")
    equal(result.exit_code, 255, "exit code")


def test_icon_resource(session):
    helper = session.helper("window_probe.exe")
    equal(session.wine_tool(helper, "icon", windows_path(EXE), "TavroIcon").strip(), "1",
          "icon resource TavroIcon")
    equal(session.wine_tool(helper, "icon", windows_path(EXE), "NoSuchIcon").strip(), "0",
          "a missing icon resource is found")


def test_unattended_command_lines(session):
    """With TAVRO_TRANSCRIPT set, message texts become transcript lines and
    no box waits for a click."""
    cases = [
        ("missing_script", 255, MSG_0001 % "missing_script.vek" + "\n"),
        ("missing.vek a b", 255, MSG_0001 % "missing.vek" + "\n"),
        ("  missing.vek  ", 255, MSG_0001 % "missing.vek" + "\n"),
        ("12", 255, MSG_0001 % "12.vek" + "\n"),
    ]
    for command_line, code, transcript in cases:
        result = session.run(EXE, command_line, timeout=20)
        ran(result, repr(command_line))
        equal(result.exit_code, code, "exit code of %r" % command_line)
        equal(result.transcript, transcript, "transcript of %r" % command_line)


def test_empty_command_line_shows_banner(session):
    # The shell the empty line starts ends when exit is typed at its prompt.
    for command_line in ["", "   ", " \t "]:
        result = session.run(EXE, command_line, timeout=20, keys="exit\r")
        ran(result, repr(command_line))
        equal(result.exit_code, 0, "exit code of %r" % command_line)
        check(result.transcript.startswith(BANNER),
              "banner of %r: %r" % (command_line, result.transcript[:400]))
        rest = result.transcript[len(BANNER):]
        check(CONTACT_LINES.match(rest), "contact lines of %r: %r" % (command_line, rest))
        check(rest.endswith("]: exit\n"), "prompt and exit of %r: %r" % (command_line, rest))


def _script_folder(session, scripts):
    return files_folder(session, scripts)


RECURSE = "f(n){ if (n == 0) return 0; return 1 + f(n-1); }\n"


def test_deep_recursion(session):
    """Script recursion runs 10,000 calls deep, and endless recursion ends
    with message 8000 instead of a crash."""
    folder = _script_folder(session, {
        "deep.vek": RECURSE + "main(){ if (f(10000) == 10000) return 7; return 1; }\n",
        "endless.vek": "f(n){ return f(n+1); }\nmain(){ f(0); }\n",
    })
    result = session.run(EXE, "deep.vek", cwd=folder, timeout=60)
    ran(result, "deep.vek")
    equal((result.exit_code, result.transcript), (7, ""), "10,000 calls deep")
    result = session.run(EXE, "endless.vek", cwd=folder, timeout=60)
    ran(result, "endless.vek")
    equal(result.exit_code, 255, "exit code of endless recursion")
    where = windows_path(os.path.join(folder, "endless.vek"))
    equal(result.transcript, MSG_8000 + "\n" + ERROR_NEAR % (where, 1) + "\n",
          "transcript of endless recursion")


def test_error_boxes_at_the_deepest_point(session):
    """The boxes of message 8000 are real dialogs shown with the stack all
    but used up: the reserve must carry them."""
    folder = _script_folder(session, {"endless.vek": "f(n){ return f(n+1); }\nmain(){ f(0); }\n"})
    program = session.start_program(EXE, "endless.vek", cwd=folder, transcript=False, timeout=60)
    pid = program.child_pid()
    texts = []
    seen = set()
    for _ in range(2):
        box = wait_for_box(session, pid, timeout=30, seen=seen)
        seen.add(box["hwnd"])
        texts.append(box["text"])
        session.press_ok(box["hwnd"])
    result = program.wait()
    ran(result, "endless.vek")
    equal(result.exit_code, 255, "exit code")
    where = windows_path(os.path.join(folder, "endless.vek"))
    equal(texts, [MSG_8000, ERROR_NEAR % (where, 1)], "box texts")


def test_reachable_depth(session):
    """How deep script recursion reaches (for the record; 10,000 is the
    requirement checked above)."""
    depths = [25000, 50000, 100000, 200000, 400000]
    folder = _script_folder(session, {
        "d%d.vek" % n: RECURSE + "main(){ if (f(%d) == %d) return 7; return 1; }\n" % (n, n)
        for n in depths})
    reached = 0
    for n in depths:
        result = session.run(EXE, "d%d.vek" % n, cwd=folder, timeout=120)
        ran(result, "depth %d" % n)
        if result.exit_code != 7:
            equal(result.exit_code, 255, "exit code at depth %d" % n)
            check(result.transcript.startswith(MSG_8000), "message at depth %d" % n)
            break
        reached = n
    check(reached >= 25000, "recursion stopped below 25,000 calls")
    return "script recursion reached %d calls" % reached


def test_transcript_setting_forms(session):
    """A relative transcript name is taken in the starting directory; one
    that cannot be written still keeps every box away."""
    folder = tempfile.mkdtemp(dir=session.tmp)
    result = session.start_program(EXE, "missing_script", cwd=folder, transcript=False,
                                   env={"TAVRO_TRANSCRIPT": "relative.txt"}, timeout=20).wait()
    ran(result, "relative transcript")
    equal(result.exit_code, 255, "exit code")
    with open(os.path.join(folder, "relative.txt"), encoding="latin-1") as f:
        equal(f.read(), MSG_0001 % "missing_script.vek" + "\n", "relative transcript")
    unwritable = windows_path(os.path.join(folder, "no", "such", "folder", "t.txt"))
    result = session.start_program(EXE, "missing_script", cwd=folder, transcript=False,
                                   env={"TAVRO_TRANSCRIPT": unwritable}, timeout=20).wait()
    ran(result, "unwritable transcript (a box would have waited)")
    equal(result.exit_code, 255, "exit code with an unwritable transcript")
