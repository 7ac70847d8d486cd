"""Starting programs and scripts with spawn under Wine: exit codes, the
arguments a program receives, a redirected standard output handed to it,
quoted paths with blanks, script commands run in this process, and the
window of a program left running."""
import os
import shutil

from win32_testing import EXE, HELPERS, check, close_window, equal, files_folder, ran

PRINT_ARGS = os.path.join(HELPERS, "print_args.exe")


def _folder(session, files):
    return files_folder(session, files)


EXIT_CODES = r'''
printf("%d\n", spawn(P_WAIT, "cmd /c exit 3"));
printf("%d\n", spawn(P_WAIT, "cmd", "/c", "exit", 5));
printf("%d\n", spawn(P_WAIT, "no_such_program_here"));
'''


def test_exit_codes_of_waited_programs(session):
    result = session.run(EXE, "codes.vek", cwd=_folder(session, {"codes.vek": EXIT_CODES}),
                         timeout=60)
    ran(result, "codes.vek")
    equal(result.exit_code, 0, "exit code")
    # A program that cannot be started gives -1 and no message.
    equal(result.transcript, "3\n5\n-1\n", "transcript")


REDIRECTED = r'''
freopen("out.txt", "w", stdout);
printf("A\n");
n = spawn(P_WAIT, "print_args", 1, 2.5, "x");
printf("C\n");
fclose(stdout);
printf("%d\n", n);
f = fopen("out.txt", "r");
while (fgets(line, 100, f)) printf("[%s]", line);
fclose(f);
'''


def test_arguments_and_redirected_stdout_reach_the_program(session):
    folder = _folder(session, {"redirect.vek": REDIRECTED})
    shutil.copy(PRINT_ARGS, folder)
    result = session.run(EXE, "redirect.vek", cwd=folder, timeout=60)
    ran(result, "redirect.vek")
    equal(result.exit_code, 0, "exit code")
    # The program writes after A, and C follows where it stopped.
    equal(result.transcript, "3\n[A\n][1 2.500000 x\n][C\n]", "transcript")


QUOTED = r'''
printf("%d\n", spawn(P_WAIT, "\"dir with blanks\\print_args\" q"));
printf("%d\n", spawn(P_WAIT, "'dir with blanks\\print_args.exe' q r"));
printf("%d\n", spawn(3, "x"));
'''


def test_quoted_path_with_blanks_is_found_and_mode_3_raises_5113(session):
    folder = _folder(session, {"quoted.vek": QUOTED})
    os.makedirs(os.path.join(folder, "dir with blanks"))
    shutil.copy(PRINT_ARGS, os.path.join(folder, "dir with blanks"))
    result = session.run(EXE, "quoted.vek", cwd=folder, timeout=60)
    ran(result, "quoted.vek")
    equal(result.exit_code, 255, "exit code")
    lines = result.transcript.splitlines()
    equal(lines[:2], ["1", "2"], "argument counts the program saw")
    check(any("5113: Unrecognized spawn() mode 3." in line for line in lines),
          "no message 5113 in %r" % result.transcript)


SCRIPT_COMMAND = r'''
outer = 1;
printf("%d\n", spawn(P_WAIT, "sub a"));
printf("%d\n", defined(inner));
'''

SUB = r'''
inner = 2;
main(argc, argv) { printf("sub %d %s %d\n", argc, argv[1], defined(outer)); return 7; }
'''


def test_script_found_on_vekpath_runs_in_process_with_its_own_globals(session):
    folder = _folder(session, {"caller.vek": SCRIPT_COMMAND, "lib/sub.vek": SUB})
    env = {"VEKPATH": "Z:" + os.path.join(folder, "lib").replace("/", "\\")}
    result = session.run(EXE, "caller.vek", cwd=folder, env=env, timeout=60)
    ran(result, "caller.vek")
    equal(result.exit_code, 0, "exit code")
    equal(result.transcript, "sub 2 a 0\n7\n0\n", "transcript")


NOWAIT = r'''
printf("%d\n", spawn(P_NOWAIT, "notepad"));
'''


def test_nowait_returns_the_window_of_the_started_program(session):
    result = session.run(EXE, "nowait.vek", cwd=_folder(session, {"nowait.vek": NOWAIT}),
                         timeout=60)
    ran(result, "nowait.vek")
    equal(result.exit_code, 0, "exit code")
    hwnd = int(result.transcript.strip())
    check(hwnd != 0, "no window handle returned")
    windows = [w for w in session.windows() if w["hwnd"] == hwnd]
    check(len(windows) == 1, "the handle %d names no top-level window" % hwnd)
    close_window(session, hwnd)
