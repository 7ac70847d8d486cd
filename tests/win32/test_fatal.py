"""The fatal box: message text, no owner and no title, task-modal, and the
end of the process with 255; under the automation setting a transcript
line instead of the box."""
from win32_testing import (PROBE, SYSTEM_DEFAULT_CAPTION, WS_EX_TOPMOST, check, equal, ran,
                           wait_for_box)

MSG_0003 = "0003: Insufficient Memory to continue operation."
MSG_0100 = '0100: Unable to open "%s" for reading.'


def test_fatal_message_under_automation(session):
    cases = [
        ("fatal", MSG_0003 + "\n"),
        ("fatal-arg some file.exe", MSG_0100 % "some file.exe" + "\n"),
    ]
    for command_line, transcript in cases:
        # A box would wait for a click: the run ending in time shows none.
        result = session.run(PROBE, command_line, timeout=15)
        ran(result, command_line)
        equal(result.exit_code, 255, "exit code of %r" % command_line)
        equal(result.transcript, transcript, "transcript of %r" % command_line)


def test_fatal_box(session):
    program = session.start_program(PROBE, "fatal", transcript=False, timeout=30)
    box = wait_for_box(session, program.child_pid())
    equal(box["text"], MSG_0003, "fatal box text")
    equal(box["owner"], 0, "fatal box owner")
    equal(box["title"], SYSTEM_DEFAULT_CAPTION, "fatal box caption (none given)")
    check(not box["exstyle"] & WS_EX_TOPMOST, "fatal box is system-modal, not task-modal")
    check(program.running(), "the process ended before the box was closed")
    session.press_ok(box["hwnd"])
    result = program.wait()
    ran(result, "fatal")
    equal(result.exit_code, 255, "exit code after the fatal box")
