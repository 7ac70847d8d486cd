"""Script windows: windows of the shared script class, of classes described
by structures and of existing classes, their messages handed to script
functions, filters, subclassing, teardown and the wait in DoWindows.

Most scripts run under window_library_probe.exe, the Windows program's run
of a script with a few Win32 calls of the tests' own (Probe...), which let a
script post messages, start timers and look at classes from inside the
process. Ctrl+Break runs the Windows program itself."""
import os
import subprocess

from win32_testing import (CLIENT_ORIGIN, EXE, HELPERS, check, equal, files_folder, ran,
                           send_to_window, windows_path)

PROBE = os.path.join(HELPERS, "window_library_probe.exe")

TIMER = r"""count = 0;
Ticks(w, m, wp, lp)
{
   if (m == 0x113) {
      count++;
      if (count == 3) BreakWindow(w);
      return 0;
   }
}
main()
{
   w = MakeWindow(0, 0, "Ticks", "Ticks", 0, 0, 0, 100, 100, 0);
   ProbeSetTimer(w, 1, 20);
   while (DoWindows()) ;
   printf("ticks %d, windows left %d\n", count, DoWindows(1));
}
"""

BUTTON = r"""got = -1; from = 0;
Parent(w, m, wp, lp)
{
   if (m == 0x111) { got = wp; from = lp; BreakWindow(w); return 0; }
}
main()
{
   w = MakeWindow(0, 0, "Parent", "Parent", 0x10CF0000, 0, 0, 200, 100, 0);
   b = MakeWindow(w, "BUTTON", 0, "Press", 0x50000000, 10, 10, 80, 24, 0);
   top = WindowList();
   found = 0;
   for (i = 0; i <= GetArraySpan(top); i++) if (top[i] == ScreenHandle()) found++;
   kids = WindowList(w);
   printf("console listed %d, children %d, the button %d, none below it %d\n",
          found, GetArraySpan(kids) + 1, kids[0] == b, WindowList(b));
   ProbePost(b, 0xF5, 0, 0);
   while (DoWindows()) ;
   printf("command %X from the button %d\n", got, from == b);
}
"""

CLASSES = r"""main()
{
   w1 = MakeWindow(0, 0, 0, "One", 0, 0, 0, 50, 50, 0);
   w2 = MakeWindow(0, undefinedclass, 0, "Two", 0, 0, 0, 50, 50, 0);
   sprintf(shared, "Vek%08X", Instance());
   printf("shared %d %d\n", !strcmp(ProbeClassName(w1), shared),
          !strcmp(ProbeClassName(w2), shared));
   c.style = 8;
   c.icon = ProbeLoadIcon();
   c.background = 9;
   w3 = MakeWindow(0, c, 0, "Three", 0, 0, 0, 50, 50, 0);
   name = ProbeClassName(w3);
   info = ProbeClassInfo(name);
   printf("own %d, icon %d, background %d, style %d\n", !strncmp(name, "VekTmp", 6),
          info.icon == c.icon && c.icon != 0, info.background, info.style);
   printf("break %d, own class left %d\n", BreakWindow(w3), ProbeClassInfo(name));
   printf("break all %d, shared class kept %d, windows %d\n", BreakWindow(),
          ProbeClassInfo(shared) != 0, DoWindows(1));
}
"""

FILTERS = r"""n = 0; log[0] = 0;
F(w, m, wp, lp)
{
   if (m >= 0x100) log[n++] = m;
}
main()
{
   w = MakeWindow(0, 0, "F", "Filt", 0, 0, 0, 50, 50, 0);
   printf("first filter %d\n", MessageFilter(w, 0x111));
   ProbePost(w, 0x401, 0, 0); ProbePost(w, 0x111, 5, 0); ProbePost(w, 0x402, 0, 0);
   for (i = 0; i < 10; i++) DoWindows(1);
   printf("seen %d: %X\n", n, log[0]);
   old = MessageFilter(w);
   printf("old filter %d entry, %X\n", GetArraySpan(old) + 1, old[0]);
   ProbePost(w, 0x403, 0, 0);
   for (i = 0; i < 10; i++) DoWindows(1);
   list = {0x401, 0x402, 0x401};
   last = log[n - 1];
   printf("seen %d, last %X, filter was %d\n", n, last, MessageFilter(w, list));
   old = MessageFilter(w, 0x405, 0x401);
   printf("array filter %d entries %X %X\n", GetArraySpan(old) + 1, old[0], old[1]);
   old = MessageFilter(w);
   printf("then %d entries; not a script window %d\n", GetArraySpan(old) + 1,
          MessageFilter(ScreenHandle()));
   printf("peek with nothing waiting %d\n", DoWindows(1));
   printf("base %d, not ours %d\n", BaseWindowFunction(w, 0x0E, 0, 0),
          BaseWindowFunction(ScreenHandle(), 0x0E, 0, 0));
   e = ProbeCreateWindow("EDIT", 0);
   printf("subclass %d, again %d\n", SubclassWindow(e, "F"), SubclassWindow(e, "F"));
   ProbeForeignSubclass(e);
   printf("break under a foreign procedure %d, not a script window %d, made %d\n",
          BreakWindow(e), BreakWindow(ScreenHandle()), BreakWindow(w));
   printf("still answers %d\n", ProbeSend(e, 0x0E, 0, 0));
}
"""

ERRORS = r"""calls = 0;
Bad(w, m, wp, lp)
{
   if (m == 0x401) {
      calls++;
      if (wp == 1) return nosuchvariable + 1;
      return 7;
   }
}
main()
{
   w = MakeWindow(0, 0, "Bad", "Bad", 0, 0, 0, 50, 50, 0);
   DoWindows(1);
   ProbePost(w, 0x401, 1, 0);
   printf("interpret %d\n", Interpret("while (DoWindows(1)) ;", INTERP_TEXT | INTERP_LOAD));
   printf("calls %d, answer %d\n", calls, ProbeSend(w, 0x401, 2, 0));
   ProbePost(w, 0x401, 1, 0);
   ProbePost(w, 0x401, 1, 0);
   while (DoWindows()) ;
   printf("not reached\n");
}
"""

USER_DATA = r"""Count(w, m, wp, lp, data)
{
   if (m == 0x401) { data.seen++; return data.seen * 10; }
}
main()
{
   state.seen = 0;
   w = MakeWindow(0, 0, "Count", "Data", 0, 0, 0, 50, 50, 0, state);
   a = ProbeSend(w, 0x401, 0, 0);
   b = ProbeSend(w, 0x401, 0, 0);
   printf("answers %d %d, seen %d\n", a, b, state.seen);
   printf("missing %d\n", MakeWindow(0, 0, "nosuch", "x", 0, 0, 0, 10, 10, 0));
}
"""

EDIT = r"""text = ""; host = 0;
Edit(w, m, wp, lp)
{
   if (m == 0x102) {
      if (wp == 120) return 0;
      if (wp == 46) { text = ProbeWindowText(w); BreakWindow(host); return 0; }
   }
}
main()
{
   host = MakeWindow(0, 0, 0, "EditHost", 0x10CF0000, 600, 500, 300, 120, 0);
   e = ProbeCreateWindow("EDIT", host);
   ok = SubclassWindow(e, "Edit");
   while (DoWindows()) ;
   printf("subclass %d\ntext [%s]\n", ok, text);
}
"""

WAITING = r"""main()
{
   w = MakeWindow(0, 0, 0, "Waiting", 0, 0, 0, 50, 50, 0);
   printf("go\n");
   while (DoWindows()) ;
   printf("after\n");
}
"""


def _folder(session, script):
    return files_folder(session, {"windows.vek": script})


def _run(session, script):
    """The script's result and its file's Windows name."""
    folder = _folder(session, script)
    result = session.run(PROBE, "windows.vek", cwd=folder, timeout=30)
    return result, windows_path(os.path.join(folder, "windows.vek"))


def _error(message, path, line):
    return '%s\nError near: File "%s", Line Number %d\n' % (message, path, line)


def test_a_timer_window_ends_the_wait_when_it_destroys_itself(session):
    result, path = _run(session, TIMER)
    ran(result, "the timer script")
    equal(result.transcript, "ticks 3, windows left 0\n", "transcript")
    equal(result.exit_code, 0, "exit code")


def test_a_button_child_reports_its_click_to_the_parent(session):
    result, path = _run(session, BUTTON)
    ran(result, "the button script")
    equal(result.transcript,
          "console listed 1, children 1, the button 1, none below it 0\n"
          "command 0 from the button 1\n", "transcript")


def test_shared_class_is_reused_and_own_classes_come_and_go(session):
    result, path = _run(session, CLASSES)
    ran(result, "the class script")
    equal(result.transcript,
          "shared 1 1\n"
          "own 1, icon 1, background 9, style 8\n"
          "break 1, own class left 0\n"
          "break all 1, shared class kept 1, windows 0\n", "transcript")


def test_filters_peeking_default_handling_and_foreign_subclasses(session):
    result, path = _run(session, FILTERS)
    ran(result, "the filter script")
    equal(result.transcript,
          "first filter 0\n"
          "seen 1: 111\n"
          "old filter 1 entry, 111\n"
          "seen 2, last 403, filter was 0\n"
          "array filter 2 entries 401 402\n"
          "then 3 entries; not a script window 0\n"
          "peek with nothing waiting 1\n"
          "base 4, not ours 0\n"
          "subclass 1, again 0\n"
          "break under a foreign procedure 0, not a script window 1, made 1\n"
          "still answers 0\n", "transcript")
    equal(result.exit_code, 0, "exit code")


def test_an_error_in_a_window_function_is_its_callers_once(session):
    result, path = _run(session, ERRORS)
    ran(result, "the error script")
    undefined = _error('1607: Variable "nosuchvariable" is undefined.', path, 6)
    equal(result.transcript, undefined + "interpret -1\ncalls 2, answer 7\n" + undefined,
          "transcript")
    equal(result.exit_code, 255, "exit code")


def test_user_data_is_the_scripts_own_variable(session):
    result, path = _run(session, USER_DATA)
    ran(result, "the user data script")
    equal(result.transcript,
          "answers 10 20, seen 2\n"
          + _error('1403: Could not locate function "nosuch".', path, 12), "transcript")
    equal(result.exit_code, 255, "exit code")


def test_a_subclassed_edit_swallows_what_its_function_answers(session):
    program = session.start_program(PROBE, "windows.vek", cwd=_folder(session, EDIT),
                                    timeout=60)
    x_window = session.find_window("^EditHost$", timeout=15)
    check(x_window is not None, "the edit's window did not come up")
    env = session.env
    subprocess.run(["xdotool", "windowfocus", "--sync", str(x_window)], env=env,
                   timeout=30, capture_output=True)
    # The edit sits at (10, 10) of the client area; the script writes
    # nothing until the end, so the console stays minimized and covers
    # nothing.
    subprocess.run(["xdotool", "mousemove", "--window", str(x_window),
                    str(CLIENT_ORIGIN[0] + 30), str(CLIENT_ORIGIN[1] + 20), "click", "1"],
                   env=env, timeout=30, capture_output=True)
    subprocess.run(["xdotool", "type", "--delay", "40", "axbx."], env=env, timeout=30,
                   capture_output=True)
    result = program.wait()
    ran(result, "the edit script")
    equal(result.transcript, "subclass 1\ntext [ab]\n", "transcript")


test_a_subclassed_edit_swallows_what_its_function_answers.own_session = True


def test_ctrl_break_stops_a_script_waiting_in_do_windows(session):
    program = session.start_program(EXE, "windows.vek", cwd=_folder(session, WAITING),
                                    timeout=60)
    x_window = session.find_window("^windows - Tavro$", timeout=15)
    check(x_window is not None, "the console did not come up")
    send_to_window(session, x_window, "key", "ctrl+Break")
    result = program.wait()
    ran(result, "the waiting script after Ctrl+Break")
    equal(result.transcript, "go\n\n^C\n", "transcript")
    equal(result.exit_code, 0, "exit code")


test_ctrl_break_stops_a_script_waiting_in_do_windows.own_session = True



RUNAWAY_INSIDE = r"""down(n) { return down(n + 1); }
Deep(w, m, wp, lp)
{
   if (m == 0x401) return down(0);
}
main()
{
   w = MakeWindow(0, 0, "Deep", "Deep", 0, 0, 0, 50, 50, 0);
   ProbeSend(w, 0x401, 0, 0);
   printf("not reached\n");
}
"""

# Each message the function handles posts the next one and handles it
# nested, without end: every level is a window-function call of its own.
RUNAWAY_NESTED = r"""Again(w, m, wp, lp)
{
   if (m == 0x401) { ProbePost(w, 0x401, 0, 0); DoWindows(1); }
}
main()
{
   w = MakeWindow(0, 0, "Again", "Again", 0, 0, 0, 50, 50, 0);
   ProbePost(w, 0x401, 0, 0);
   DoWindows(1);
   printf("not reached\n");
}
"""


def test_runaway_recursion_in_a_window_function_ends_with_8000(session):
    # The nested case once took time growing with the square of the depth
    # (each call looked for the innermost context from the top) and never
    # got there.
    for name, script, line in (("inside", RUNAWAY_INSIDE, 1),
                               ("nested calls", RUNAWAY_NESTED, 3)):
        result, path = _run(session, script)
        ran(result, "runaway recursion %s" % name)
        equal(result.transcript, _error("8000: Stack space is too low to continue.", path, line),
              "transcript of runaway recursion %s" % name)
        equal(result.exit_code, 255, "exit code of runaway recursion %s" % name)
