#!/usr/bin/env python3
"""Holds the folders of src/ to their layers: every #include "folder/..."
of a source file must be one that the table below allows for the file's
folder, and Windows headers appear only in the Win32 files. Prints one line
per offending include and a final "N passed, M failed" (one check per
folder).

    check_includes.py [--root DIR]
"""
import argparse
import os
import re
import sys

# Folder -> the folders its files may include, from the ground up. The
# platform interface headers (platform/*.h) stand for the operating system
# and may be included from every layer; the platform folders themselves
# (platform/win32, platform/posix) are reached by nobody but the programs.
BELOW = {
    "platform": [],  # the interface headers
    "base": [],
    "values": ["base"],
    "frontend": ["base", "values"],
    "console": ["base"],
    "engine": ["base", "values", "frontend", "console"],
    "library": ["base", "values", "frontend", "console", "engine"],
    "stdlib": ["base", "values", "frontend", "console", "engine", "library"],
    "winlib": ["base", "library"],
    "driver": ["base", "values", "frontend", "console", "engine", "library", "stdlib",
               "winlib"],
    "platform/win32": ["base", "values", "frontend", "console", "engine", "library",
                       "stdlib", "winlib", "driver", "platform/win32"],
    "platform/posix": ["base", "values", "frontend", "console", "engine", "library",
                       "stdlib", "winlib", "driver", "platform/posix"],
}
PLATFORM_INTERFACE = re.compile(r"^platform/[a-z_]+\.h$")
WINDOWS_HEADERS = re.compile(
    r"^(windows|winbase|winuser|wingdi|winreg|ole2|oleauto|objbase|shellapi|commdlg|"
    r"commctrl|shlobj|tlhelp32|psapi|excpt|winnt|windef)\.h$", re.I)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(relative):
    parts = relative.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0] if len(parts) > 1 else ""


def target_folder(include):
    parts = include.split("/")
    if len(parts) < 2:
        return None
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0]


def may_use_windows_headers(relative):
    # A winlib header named *_win32.h is shared by Win32-only files alone
    # (the host build, which has no windows.h, would fail otherwise).
    return relative.startswith("platform/win32/") or (
        relative.startswith("winlib/") and relative.endswith(("_win32.cpp", "_win32.h")))


def problems_of(src, relative):
    folder = folder_of(relative)
    allowed = BELOW.get(folder)
    if allowed is None:
        yield "%s: folder %r has no row in the layering table" % (relative, folder)
        return
    with open(os.path.join(src, relative), errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            kind, name = m.groups()
            where = "%s:%d: %s" % (relative, number, line.strip())
            if kind == "<":
                if WINDOWS_HEADERS.match(name) and not may_use_windows_headers(relative):
                    yield where + "  (Windows header outside the Win32 files)"
                continue
            target = target_folder(name)
            if target is None or target == folder:
                continue
            if target == "platform" and PLATFORM_INTERFACE.match(name):
                continue
            if target not in allowed:
                yield where + "  (%s may not include %s)" % (folder, target)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__)))))
    args = parser.parse_args()
    src = os.path.join(args.root, "src")
    by_folder = {}
    for dirpath, _, files in os.walk(src):
        for name in sorted(files):
            if name.endswith((".h", ".cpp", ".c", ".S")):
                relative = os.path.relpath(os.path.join(dirpath, name), src).replace(os.sep, "/")
                by_folder.setdefault(folder_of(relative), []).append(relative)
    passed = failed = 0
    for folder in sorted(by_folder):
        found = [p for relative in by_folder[folder] for p in problems_of(src, relative)]
        for problem in found:
            print(problem)
        if found:
            failed += 1
            print("fail %s (%d includes out of layer)" % (folder or "src", len(found)))
        else:
            passed += 1
            print("pass %s" % (folder or "src"))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
