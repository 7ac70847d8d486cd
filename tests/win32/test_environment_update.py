"""The environment update file, run by cmd.exe the way a batch file uses it:
CALLing it gives the shell exactly the values the script left, and no value
can make the shell run anything."""
import os
import tempfile

from win32_testing import EXE, check, equal, windows_path

SCRIPT = r'''
main()
{
   DANGER = "a&echo INJECTED";
   PERCENT = "100%";
   QUOTED = "say \"hi\" & echo QUOTE_INJECTED";
   ODD = "a\"&echo ODD_INJECTED";
   PLAIN = "plain";
   COUNT = 5;
   undefine(GONE);
   LINES = "one\ntwo";
}
'''

BATCH = r'''@echo off
set GONE=old
set LINES=kept
set TAVRO_ESET={update}
set TAVRO_TRANSCRIPT={transcript}
start /wait "" "{exe}" "{script}"
set TAVRO_ESET=
call "{update}"
echo [after]
set DANGER
set PERCENT
set QUOTED
set ODD
set PLAIN
set COUNT
set LINES
if defined GONE (echo GONE is still set) else (echo GONE is cleared)
'''


def test_update_file_called_by_cmd(session):
    with tempfile.TemporaryDirectory() as folder:
        script = os.path.join(folder, "setenv.vek")
        batch = os.path.join(folder, "run.bat")
        with open(script, "w") as f:
            f.write(SCRIPT)
        text = BATCH.format(update=windows_path(os.path.join(folder, "update.bat")),
                            transcript=windows_path(os.path.join(folder, "transcript.txt")),
                            exe=windows_path(EXE), script=windows_path(script))
        with open(batch, "w", newline="\r\n") as f:
            f.write(text)
        output = session.wine_tool("cmd", "/c", windows_path(batch))
        with open(os.path.join(folder, "transcript.txt"), encoding="latin-1") as f:
            equal(f.read(), "", "the script's run shows nothing")
    lines = [line.rstrip("\r") for line in output.splitlines()]
    check("[after]" in lines, "the batch file ran to its end:\n%s" % output)
    after = lines[lines.index("[after]") + 1:]
    for injected in ("INJECTED", "QUOTE_INJECTED", "ODD_INJECTED"):
        check(injected not in lines, "a value ran a command (%s):\n%s" % (injected, output))
    equal(after, ["DANGER=a&echo INJECTED",
                  "PERCENT=100%",
                  'QUOTED=say "hi" & echo QUOTE_INJECTED',
                  'ODD=a"&echo ODD_INJECTED',
                  "PLAIN=plain",
                  "COUNT=5",
                  "LINES=kept",
                  "GONE is cleared"], "the shell's variables after CALLing the update file")
