"""Bind under Wine: TavroW32.exe writes stand-alone Windows programs, which
run, get their command line, and end with a fatal transcript line and 255
when their file is damaged. The cases are those of the host's bind tests
(tests/scripts/bind/bind_cases.py), run against the Windows program."""
import os
import shutil
import sys
import tempfile

from win32_testing import EXE, ROOT, windows_path

sys.path.insert(0, os.path.join(ROOT, "tests", "scripts", "bind"))

import bind_cases  # noqa: E402


class WineTarget:
    transcripts = True
    extension = ".exe"
    separator = "\\"
    interpreter = EXE

    def __init__(self, session):
        self.session = session

    def native(self, path):
        return windows_path(path)

    def run(self, exe, args, cwd, env=None, timeout=30):
        r = self.session.run(exe, bind_cases.join_command_line(args), cwd=cwd, env=env,
                             timeout=timeout)
        if r.timed_out:
            return bind_cases.Outcome(None, transcript=r.transcript)
        return bind_cases.Outcome(r.exit_code, transcript=r.transcript)


def _wine_case(case):
    def test(session):
        folder = tempfile.mkdtemp(prefix="tavro-bind-")
        try:
            case(WineTarget(session), folder)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    test.__name__ = "test_bind_" + case.__name__
    return test


for _case in bind_cases.CASES:
    globals()["test_bind_" + _case.__name__] = _wine_case(_case)
del _case
