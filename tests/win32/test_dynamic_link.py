"""DynamicLink under Wine beyond the golden scripts: a module built for
another machine, and a faulting callee with no automation setting (an
error box, never the system's crash dialog)."""
import os
import struct
import tempfile

from win32_testing import EXE, check, equal, ran, wait_for_box, windows_path

MSG_6100 = '6100: Error %d loading dll module "%s".'
HINT_WRONG_MACHINE = ("The file is no module a 32-bit program can load (a DLL for another type "
                      "of machine, such as a 64-bit DLL, or not a DLL at all).")
MSG_6104 = '6104: Exception 0x%08X in dll procedure "%s".'
ERROR_NEAR = 'Error near: File "%s", Line Number %u'
ERROR_BAD_EXE_FORMAT = 193
EXCEPTION_ACCESS_VIOLATION = 0xC0000005


def _x64_dll_headers():
    """The headers of an x86-64 DLL with no sections: what the loader reads
    before it turns the file down for its machine type."""
    dos = b"MZ" + b"\0" * 58 + struct.pack("<I", 0x40)
    coff = struct.pack("<HHIIIHH", 0x8664, 0, 0, 0, 0, 0xF0, 0x2022)
    optional = struct.pack("<HBBIIIII", 0x20B, 14, 0, 0, 0, 0, 0, 0)
    optional += struct.pack("<QII", 0x180000000, 0x1000, 0x200)
    optional += struct.pack("<HHHHHHI", 6, 0, 0, 0, 6, 0, 0)
    optional += struct.pack("<IIIHH", 0x1000, 0x200, 0, 2, 0x160)
    optional += struct.pack("<QQQQII", 0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    optional += b"\0" * (16 * 8)  # no data directories
    image = dos + b"PE\0\0" + coff + optional
    return image + b"\0" * (0x200 - len(image))


def _script(folder, text):
    path = os.path.join(folder, "call.vek")
    with open(path, "w") as f:
        f.write(text)
    return path


def test_module_for_another_machine(session):
    with tempfile.TemporaryDirectory() as folder:
        module = os.path.join(folder, "wide64.dll")
        with open(module, "wb") as f:
            f.write(_x64_dll_headers())
        module_text = windows_path(module)
        script = _script(folder, 'DynamicLink("%s", "Any", STDCALL);\n'
                         % module_text.replace("\\", "\\\\"))
        result = session.run(EXE, windows_path(script), cwd=folder)
        ran(result, "call into a 64-bit module")
        equal(result.exit_code, 255, "exit code")
        equal(result.transcript,
              "%s %s\n%s\n" % (MSG_6100 % (ERROR_BAD_EXE_FORMAT, module_text), HINT_WRONG_MACHINE,
                               ERROR_NEAR % (windows_path(script), 1)),
              "transcript")


def test_fault_shows_an_error_box(session):
    with tempfile.TemporaryDirectory() as folder:
        script = _script(folder, 'DynamicLink("msvcrt", "strlen", CDECL, 16);\n'
                         'printf("went on\\n");\n')
        program = session.start_program(EXE, windows_path(script), cwd=folder,
                                        transcript=False, timeout=60)
        box = wait_for_box(session, program.child_pid())
        equal(box["text"], MSG_6104 % (EXCEPTION_ACCESS_VIOLATION, "strlen"), "error box text")
        check(program.running(), "the program ended before its error box was closed")
        session.press_ok(box["hwnd"])
        # The position line is the next box.
        second = wait_for_box(session, program.child_pid(), seen=(box["hwnd"],))
        equal(second["text"], ERROR_NEAR % (windows_path(script), 1), "position box text")
        session.press_ok(second["hwnd"])
        result = program.wait()
        ran(result, "faulting call")
        equal(result.exit_code, 255, "exit code after the fault")
