"""The Win32 platform services: module path, version, directories, the
registry settings, the environment the C library and started programs see,
the per-statement message check and the program's own malloc family."""
import os

from win32_testing import PROBE, check, equal, ran, report_values, windows_path

SETTINGS_KEY = "HKLM\\SOFTWARE\\Brenik\\TavroW32"


def test_paths_and_version(session):
    folder = os.path.dirname(PROBE)
    result = session.run(PROBE, "info", cwd=folder, timeout=15)
    ran(result, "info")
    equal(result.transcript.splitlines(),
          [windows_path(PROBE), "nt", "C:\\windows", windows_path(folder)], "info lines")


def test_full_path_names(session):
    """Full path names of any length, and the current directory."""
    folder = session.tmp
    long_name = "\\".join(["folder%03d" % i for i in range(60)]) + "\\file.txt"
    cases = [
        ("x.txt", windows_path(folder) + "\\x.txt"),
        ("a\\..\\b\\.\\c.vek", windows_path(folder) + "\\b\\c.vek"),
        ("C:\\one\\two", "C:\\one\\two"),
        (long_name, windows_path(folder) + "\\" + long_name),
    ]
    for name, expected in cases:
        result = session.run(PROBE, "fullpath " + name, cwd=folder, timeout=15)
        ran(result, "fullpath %r" % name)
        equal(result.transcript, "[%s]\n" % expected, "full path of %r" % name)


def test_settings(session):
    session.wine_tool("reg", "add", SETTINGS_KEY, "/v", "TestText", "/d", "(1,2,3) x", "/f")
    session.wine_tool("reg", "add", SETTINGS_KEY, "/v", "TestNumber", "/t", "REG_DWORD",
                      "/d", "7", "/f")
    cases = [("TestText", "[(1,2,3) x]\n"), ("TestNumber", "none\n"), ("Missing", "none\n")]
    try:
        for name, expected in cases:
            result = session.run(PROBE, "setting " + name, timeout=15)
            ran(result, "setting " + name)
            equal(result.transcript, expected, "setting %s" % name)
    finally:
        session.wine_tool("reg", "delete", SETTINGS_KEY, "/f")


def test_install_environment(session):
    result = session.run(PROBE, "install-env", timeout=30)
    ran(result, "install-env")
    values = report_values(result.transcript)
    equal(values.get("installed"), "TAVRO_ONLY=one|TAVRO_OTHER=two words",
          "the environment after installing two strings")
    equal(values.get("getenv"), "one", "what the C library sees")
    equal(values.get("path"), "gone", "PATH after installing a set without it")
    # Wine adds variables of its own to a started program's environment.
    child = int(values.get("child", "-1"))
    equal(child % 10, 1, "TAVRO_ONLY in a started program (%d)" % child)
    equal(values.get("restored"), "yes", "the environment after installing none")


def test_message_pump(session):
    result = session.run(PROBE, "pump 1000000", timeout=60)
    ran(result, "pump")
    values = report_values(result.transcript)
    equal(values.get("handled"), "1", "a posted message was handled")
    check(int(values["handled-ms"]) < 100, "handled after %s ms" % values["handled-ms"])
    pump, peek = float(values["pump-ns"]), float(values["peek-ns"])
    check(pump < 1000, "the per-statement check costs %.0f ns" % pump)
    return "per-statement check %.0f ns; one PeekMessageA %.0f ns" % (pump, peek)


def test_small_blocks(session):
    """malloc, calloc, realloc and free keep every block's bytes on two
    threads at once, take back the blocks the C runtime made itself, and go
    on past the room kept for small blocks."""
    result = session.run(PROBE, "blocks", timeout=120)
    ran(result, "blocks")
    values = report_values(result.transcript)
    equal(values.get("thread"), "1", "the second thread ran")
    for name in ("churn-wrong", "foreign-wrong", "beyond-wrong"):
        equal(values.get(name), "0", name)
