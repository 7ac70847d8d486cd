"""Many runs in a row stay reliable, and how long one takes."""
import os

from win32_testing import EXE, PROBE, check, equal

RUNS = int(os.environ.get("TAVRO_WIN32_RUNS", "300"))
MISSING = '0001: Unable to open source file "missing.vek" for reading.\n'


def test_many_runs(session):
    times = []
    for i in range(RUNS):
        result = session.run(EXE, "missing", timeout=30)
        check(not result.timed_out, "run %d timed out" % i)
        equal((result.exit_code, result.transcript), (255, MISSING), "run %d" % i)
        times.append(result.seconds)
    probe_times = []
    for i in range(50):
        result = session.run(PROBE, "exit %d" % i, timeout=30)
        equal(result.exit_code, i, "probe run %d" % i)
        probe_times.append(result.seconds)
    times.sort()
    probe_times.sort()
    return ("%d runs of TavroW32: median %.0f ms, slowest %.0f ms; a program without "
            "a window: median %.0f ms" % (RUNS, 1000 * times[len(times) // 2], 1000 * times[-1],
                                          1000 * probe_times[len(probe_times) // 2]))
