"""The Windows program where resources run out: an allocation the 32-bit
address space cannot give ends with the fatal 0003 and 255, and a script
that prints without end, while the console's line limit drops old lines,
keeps its memory and is never held up under the automation setting."""
import os
import time

from win32_testing import EXE, check, equal, files_folder, ran, send_to_window

OUT_OF_MEMORY = "0003: Insufficient Memory to continue operation.\n"

PRINTING = r"""main()
{
   ScreenSize(80, 25, 200);
   for (i = 0; ; i++) printf("line %d of a run that never ends\n", i);
}
"""
SAMPLES = 6  # one a second
RSS_GROWTH_LIMIT_KB = 2048  # between the first sample and the last


def test_an_allocation_that_cannot_be_had_ends_with_0003(session):
    cases = [
        ("a huge byte array",
         'b = "";\nprintf("asking\\n");\nBLObSize(b, 2000000000);\nprintf("got it\\n");\n',
         "asking\n"),
        ("a growing array", "a[0] = 0;\nfor (i = 0; ; i++) a[i] = i;\n", ""),
    ]
    for name, script, output in cases:
        folder = files_folder(session, {"memory.vek": script})
        result = session.run(EXE, "memory.vek", cwd=folder, timeout=120)
        ran(result, name)
        equal(result.transcript, output + OUT_OF_MEMORY, "transcript of %s" % name)
        equal(result.exit_code, 255, "exit code of %s" % name)


def _resident_kb(session, name):
    """The resident memory of the session's process running [name]."""
    mark = ("WINEPREFIX=%s" % session.prefix).encode()
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if mark not in f.read().split(b"\0"):
                    continue
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if name.encode() not in f.read():
                    continue
            with open("/proc/%s/status" % pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1])
        except OSError:
            pass
    return None


def test_printing_without_end_keeps_its_memory_and_goes_on(session):
    folder = files_folder(session, {"printing.vek": PRINTING})
    program = session.start_program(EXE, "printing.vek", cwd=folder, timeout=120)
    x_window = session.find_window("^printing - Tavro$", timeout=15)
    check(x_window is not None, "the console did not come up")
    samples = []
    for _ in range(SAMPLES):
        time.sleep(1)
        samples.append((_resident_kb(session, "TavroW32.exe"), program.transcript_size()))
    send_to_window(session, x_window, "key", "ctrl+Break")
    result = program.wait()
    ran(result, "the printing script after Ctrl+Break")
    check(result.transcript.endswith("^C\n"), "end of transcript %r" % result.transcript[-80:])
    equal(result.exit_code, 0, "exit code after Ctrl+Break")
    check(all(kb for kb, _ in samples), "no resident size found: %r" % samples)
    growth = samples[-1][0] - samples[0][0]
    check(growth <= RSS_GROWTH_LIMIT_KB, "resident memory grew %d KB: %r" % (growth, samples))
    sizes = [size for _, size in samples]
    check(all(a < b for a, b in zip(sizes, sizes[1:])), "the output stopped: %r" % samples)
    return "RSS %s KB; transcript %d KB after %d s" % (
        " ".join(str(kb) for kb, _ in samples), sizes[-1] >> 10, SAMPLES)


test_printing_without_end_keeps_its_memory_and_goes_on.own_session = True
