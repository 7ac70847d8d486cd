"""Runs Windows programs under Wine for the tests: a private X display, a
private Wine prefix and a persistent wineserver for the life of a session.

    with WineSession() as w:
        r = w.run(exe, "hello.vek a b", cwd=folder, env={"X": "1"})
        r.exit_code, r.transcript, r.stdout, r.timed_out

Programs are started through launcher.exe (built with the Windows program),
which hands them the exact command line and reports the full 32-bit exit
code. Each run gets a fresh transcript file named by TAVRO_TRANSCRIPT, the
program's automation setting. Everything the session starts it stops again
by process id: its Xvfb, its wineserver and any program that outlives its
time limit.
"""
import fcntl
import json
import os
import queue
import re
import select
import shutil
import signal
import subprocess
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.join(ROOT, "build")
WINE_DIR = os.path.join(BUILD, "wine")
HELPERS = os.path.join(BUILD, "win32", "tests", "win32")
TEMPLATE = os.path.join(WINE_DIR, "template")

# Generous limits: a first boot on a slow machine takes tens of seconds.
BOOT_TIMEOUT = 300
TOOL_TIMEOUT = 60
GRACE = 15  # seconds the launcher gets beyond a run's own time limit


class WineError(Exception):
    pass


def windows_path(path):
    """The Windows name of a host path (drive Z: is the host's root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def _hex(text):
    data = text.encode("latin-1") if isinstance(text, str) else bytes(text)
    return data.hex()


def _stop(process, timeout=10):
    """Ends a process this module started, by its pid."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout)


def _server_folder(prefix):
    """Where the wineserver of a prefix keeps its socket. Debian's Wine names
    a private folder in the prefix's "wineserver" file; upstream uses
    /tmp/.wine-UID."""
    st = os.stat(prefix)
    leaf = "server-%x-%x" % (st.st_dev, st.st_ino)
    marker = os.path.join(prefix, "wineserver")
    if os.path.exists(marker):
        with open(marker) as f:
            name = f.read().strip()
        if not re.match(r"^[\w.-]+$", name):
            return None
        return os.path.join("/tmp", name, leaf)
    if os.path.exists(os.path.join(prefix, "dosdevices")):
        return "/tmp/.wine-%d/%s" % (os.getuid(), leaf)
    return None


def _prefix_processes(prefix):
    """Pids of the processes that run in a Wine prefix: the programs a
    session started and the services Wine started for them."""
    mark = ("WINEPREFIX=%s" % prefix).encode()
    pids = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % name, "rb") as f:
                if mark in f.read().split(b"\0"):
                    pids.append(int(name))
        except OSError:
            pass
    return pids


def _end_prefix_processes(prefix, timeout=2):
    """Ends what still runs in the session's own prefix once its server is
    gone (Wine's services do not always notice), each by its pid."""
    deadline = time.monotonic() + timeout
    sig = signal.SIGTERM
    while True:
        pids = [pid for pid in _prefix_processes(prefix) if not _is_zombie(pid)]
        if not pids:
            return
        for pid in pids:
            try:
                os.kill(pid, sig)
            except OSError:
                pass
        if time.monotonic() > deadline:
            if sig == signal.SIGKILL:
                return
            sig, deadline = signal.SIGKILL, time.monotonic() + timeout
        time.sleep(0.05)


def _is_zombie(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def _remove_server_folder(prefix):
    """Removes the socket folder of a prefix whose server has ended, and the
    private folder around it that Debian's Wine made for this prefix."""
    folder = _server_folder(prefix)
    if folder is None:
        return
    shutil.rmtree(folder, ignore_errors=True)
    marker = os.path.join(prefix, "wineserver")
    if os.path.exists(marker):
        parent = os.path.dirname(folder)
        try:
            os.rmdir(parent)  # only when no other prefix uses it
        except OSError:
            pass
        os.unlink(marker)


def _link_copy(source, target):
    """Copies a prefix cheaply: the system files (hundreds of megabytes that
    Wine only reads) are hard links, the registry and everything a program
    may change in place are real copies."""
    shared = os.path.join("drive_c", "windows")
    for folder, dirs, files in os.walk(source):
        rel = os.path.relpath(folder, source)
        out = os.path.join(target, rel) if rel != "." else target
        os.makedirs(out, exist_ok=True)
        shutil.copystat(folder, out)
        for name in dirs:
            path = os.path.join(folder, name)
            if os.path.islink(path):
                os.symlink(os.readlink(path), os.path.join(out, name))
        dirs[:] = [d for d in dirs if not os.path.islink(os.path.join(folder, d))]
        for name in files:
            src = os.path.join(folder, name)
            dst = os.path.join(out, name)
            if os.path.islink(src):
                os.symlink(os.readlink(src), dst)
            elif (rel == shared or rel.startswith(shared + os.sep)) and not name.endswith(".ini"):
                os.link(src, dst)
            else:
                shutil.copy2(src, dst)


def _run(argv, env, timeout, cwd=None):
    """Runs a command to its end; returns (exit status or None when it took
    longer than timeout, output). Output goes through a file: a process
    that Wine starts on the way (its desktop and services are started on
    demand) may keep a pipe open long after the command has ended."""
    with tempfile.TemporaryFile() as out:
        process = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                   stdout=out, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        finished = _wait(process, timeout)
        out.seek(0)
        return (process.returncode if finished else None), out.read().decode("latin-1")


def _wait(process, timeout):
    """Waits for a process this module started; one that takes longer than
    timeout is ended by its pid. A blocking wait sees the end at once (a
    wait with a time limit polls in steps of up to 50 ms)."""
    expired = threading.Event()

    def expire():
        expired.set()
        _stop(process)

    timer = threading.Timer(timeout, expire)
    timer.start()
    try:
        process.wait()
    finally:
        timer.cancel()
    return not expired.is_set()


class RunResult:
    def __init__(self, exit_code, transcript, stdout, timed_out, seconds, child_pid):
        self.exit_code = exit_code  # full 32-bit value, None if unknown
        self.transcript = transcript
        self.stdout = stdout
        self.timed_out = timed_out
        self.seconds = seconds
        self.child_pid = child_pid  # the Windows process id

    def __repr__(self):
        return "RunResult(exit_code=%r, timed_out=%r, transcript=%r, stdout=%r)" % (
            self.exit_code, self.timed_out, self.transcript, self.stdout)


class _Launcher:
    """A resident launcher.exe: it starts one program per request line."""

    def __init__(self, session):
        self.process = subprocess.Popen(
            [session.wine, session.helper("launcher.exe"), "serve"], cwd=ROOT, env=session.env,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            start_new_session=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        try:
            for raw in self.process.stdout:
                self.lines.put(raw.decode("latin-1").rstrip("\r\n"))
        except (OSError, ValueError):  # closed by stop()
            pass
        self.lines.put(None)  # the launcher has ended

    def request(self, fields):
        self.process.stdin.write((" ".join(fields) + "\n").encode("ascii"))
        self.process.stdin.flush()

    def alive(self):
        return self.process.poll() is None

    def stop(self):
        _stop(self.process)
        try:
            self.process.stdin.close()
        except OSError:
            pass
        # Its output stays with the reader thread: the programs it started
        # may hold the pipe open until the session's server ends them, and
        # closing it here would wait for them.


class Program:
    """A program started by a session that is still running or has ended."""

    def __init__(self, session, exe, command_line, cwd, env, timeout, keys, transcript):
        self.session = session
        self.timeout = timeout
        self._start = time.monotonic()
        self._deadline = self._start + timeout + GRACE
        self._transcript_path = None
        run_env = dict(env or {})
        if transcript:
            fd, self._transcript_path = tempfile.mkstemp(prefix="transcript-", dir=session.tmp)
            os.close(fd)
            run_env["TAVRO_TRANSCRIPT"] = windows_path(self._transcript_path)
        env_block = "".join("%s=%s\0" % item for item in run_env.items())
        directory = windows_path(cwd or os.getcwd())
        if len(directory) >= 260:
            # Wine starts no program in a directory beyond MAX_PATH.
            raise WineError("working directory too long for Wine: %s" % directory)
        app = exe if re.match(r"^[A-Za-z]:", exe) else windows_path(exe)
        self._launcher = session._take_launcher()
        self._lines = []
        self._ended = False
        self._result = None
        self._launcher.request([
            "run", _hex(app), _hex('"%s" %s' % (app, command_line)),
            _hex(directory), _hex(env_block) or "-",
            str(int(timeout * 1000)), _hex(keys or "") or "-"])

    def _next_line(self, until):
        """The launcher's next line, or None when it ended or time ran out."""
        if self._ended:
            return None
        try:
            line = self._launcher.lines.get(timeout=max(0.0, until - time.monotonic()))
        except queue.Empty:
            return None
        if line is None or line == "done":
            self._ended = True
            return None
        self._lines.append(line)
        return line

    def _value(self, word):
        for line in self._lines:
            if line.startswith(word + " "):
                return int(line.split()[1])
        return None

    def running(self):
        """True until the launcher has reported the program's end."""
        while not self._ended and not self._launcher.lines.empty():
            self._next_line(time.monotonic())
        return not self._ended and self._value("exit-code") is None

    def transcript_size(self):
        """Bytes in the transcript so far (0 without one)."""
        if not self._transcript_path or not os.path.exists(self._transcript_path):
            return 0
        return os.path.getsize(self._transcript_path)

    def transcript_so_far(self):
        """The transcript written so far ("" without one)."""
        if not self._transcript_path or not os.path.exists(self._transcript_path):
            return ""
        with open(self._transcript_path, "rb") as f:
            return f.read().decode("latin-1")

    def wait_for_transcript(self, text, count=1, timeout=15):
        """Waits until [text] appears [count] times in the transcript;
        False when the program ended or the time ran out first."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.transcript_so_far().count(text) >= count:
                return True
            if not self.running():
                return False
            time.sleep(0.05)
        return False

    def child_pid(self, timeout=10):
        """The Windows process id of the program, once it has started."""
        until = min(time.monotonic() + timeout, self._deadline)
        while self._value("child-pid") is None and not self._ended:
            if self._next_line(until) is None and time.monotonic() >= until:
                break
        return self._value("child-pid")

    def wait(self):
        if self._result is not None:
            return self._result
        while not self._ended and time.monotonic() < self._deadline:
            self._next_line(self._deadline)
        finished = self._ended and self._launcher.alive()
        if finished:
            self.session._return_launcher(self._launcher)
        else:
            # The launcher itself is stuck or gone: end it, then its child.
            pid = self._value("child-pid")
            self._launcher.stop()
            if pid:
                self.session.wine_tool("taskkill", "/f", "/pid", str(pid))
        timed_out = not finished or "timed-out" in self._lines
        transcript = ""
        if self._transcript_path:
            with open(self._transcript_path, "rb") as f:
                transcript = f.read().decode("latin-1")
            os.unlink(self._transcript_path)
        stdout = "".join(line + "\n" for line in self._lines
                         if not re.match(r"^(child-pid|exit-code|keys-posted|launch-failed)\b|"
                                         r"^timed-out$", line))
        self._result = RunResult(self._value("exit-code"), transcript, stdout, timed_out,
                                 time.monotonic() - self._start, self._value("child-pid"))
        return self._result


class WineSession:
    """A display, a Wine prefix and a wineserver of its own."""

    _count = 0  # sessions made by this process, for unique prefix names

    def __init__(self, width=1024, height=768):
        self.width = width
        self.height = height
        self.display = None
        self.prefix = None
        self.tmp = None
        self.env = None
        self.wine = shutil.which("wine") or "wine"
        self._xvfb = None
        self._server = None
        self._lock = None
        self._idle = []  # resident launchers waiting for a request
        self._launchers = []

    # -- life cycle

    def __enter__(self):
        self._catch_signals()
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        self._restore_signals()
        return False

    def _catch_signals(self):
        """Turns a termination request into an exception, so the session
        still stops what it started."""
        self._old_handlers = {}
        if threading.current_thread() is not threading.main_thread():
            return

        def stop(signum, frame):
            raise KeyboardInterrupt("signal %d" % signum)

        for sig in (signal.SIGTERM, signal.SIGHUP):
            self._old_handlers[sig] = signal.signal(sig, stop)

    def _restore_signals(self):
        for sig, handler in getattr(self, "_old_handlers", {}).items():
            signal.signal(sig, handler)
        self._old_handlers = {}

    def start(self):
        for tool in ("Xvfb", "wine", "wineserver", "wineboot"):
            if not shutil.which(tool):
                raise WineError("%s is not installed (tools/install-deps.sh test)" % tool)
        if not os.path.exists(self.helper("launcher.exe")):
            raise WineError("launcher.exe is missing: build the win32 preset first")
        os.makedirs(WINE_DIR, exist_ok=True)
        self._remove_stale_sessions()
        self._claim_prefix_name()
        self._start_xvfb()
        self._ensure_template()
        _link_copy(TEMPLATE, self.prefix)
        self.tmp = os.path.join(self.prefix, "tavro-tests")
        os.makedirs(self.tmp)
        self.env = self._base_env(self.prefix)
        self._start_server()

    def close(self):
        for launcher in self._launchers:
            launcher.stop()
        self._launchers = []
        self._idle = []
        if self._server is not None:
            if self._server.poll() is None:
                _run(["wineserver", "-k"], self.env, TOOL_TIMEOUT)
            _stop(self._server)
            self._server = None
        _stop(self._xvfb)
        self._xvfb = None
        if self.prefix:
            _end_prefix_processes(self.prefix)
            _remove_server_folder(self.prefix)
        if self.prefix and os.path.isdir(self.prefix):
            shutil.rmtree(self.prefix, ignore_errors=True)
        if self._lock is not None:
            self._lock.close()
            try:
                os.unlink(self.prefix + ".lock")
            except OSError:
                pass
            self._lock = None

    def _start_xvfb(self):
        # Xvfb picks a free display itself and reports its number.
        read_end, write_end = os.pipe()
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % (self.width, self.height), "-nolisten", "tcp"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
            env=dict(os.environ, WINEPREFIX=self.prefix))  # found by a later cleanup
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise WineError("Xvfb did not start")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise WineError("Xvfb ended at start")
                number += chunk
        finally:
            os.close(read_end)
        self.display = int(number.strip())

    def _base_env(self, prefix):
        env = dict(os.environ)
        env.setdefault("HOME", WINE_DIR)  # Wine wants one; bare CI jobs may lack it
        env.update({
            "DISPLAY": ":%d" % self.display,
            "WINEPREFIX": prefix,
            "WINEARCH": "win32",
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml,winemenubuilder.exe=",
        })
        return env

    @staticmethod
    def _remove_stale_sessions():
        """Removes the prefixes of sessions whose runner was killed, with
        whatever still runs in them (their wineserver, services, Xvfb)."""
        for name in os.listdir(WINE_DIR):
            path = os.path.join(WINE_DIR, name)
            if not (name.startswith("session-") and name.endswith(".lock")):
                continue
            with open(path, "a") as lock:
                try:
                    fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                except OSError:
                    continue  # a live session holds it
                prefix = path[:-len(".lock")]
                if os.path.isdir(prefix):
                    _run(["wineserver", "-k"], dict(os.environ, WINEPREFIX=prefix), TOOL_TIMEOUT)
                _end_prefix_processes(prefix)
                if os.path.isdir(prefix):
                    _remove_server_folder(prefix)
                shutil.rmtree(prefix, ignore_errors=True)
                os.unlink(path)

    def _claim_prefix_name(self):
        WineSession._count += 1
        self.prefix = os.path.join(WINE_DIR, "session-%d-%d" % (os.getpid(), WineSession._count))
        self._lock = open(self.prefix + ".lock", "a")
        fcntl.flock(self._lock, fcntl.LOCK_EX)
        shutil.rmtree(self.prefix, ignore_errors=True)

    def _ensure_template(self):
        """Boots the template prefix once; later sessions copy it."""
        with open(os.path.join(WINE_DIR, "template.lock"), "a") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if os.path.isdir(TEMPLATE):
                return
            staging = TEMPLATE + ".new"
            shutil.rmtree(staging, ignore_errors=True)
            env = self._base_env(staging)
            steps = [
                ["wineboot", "-i"],
                ["wine", "reg", "add", "HKCU\\Software\\Wine\\X11 Driver",
                 "/v", "Managed", "/d", "N", "/f"],
                ["wineserver", "-w"],
            ]
            for step in steps:
                status, output = _run(step, env, BOOT_TIMEOUT)
                if status != 0:
                    raise WineError("%s failed: %s" % (" ".join(step), output[-500:]))
            _remove_server_folder(staging)
            os.rename(staging, TEMPLATE)

    def _start_server(self):
        _run(["wineserver", "-w"], self.env, TOOL_TIMEOUT)
        # In the foreground, so the session holds its pid.
        self._server = subprocess.Popen(["wineserver", "-f", "-p"], env=self.env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        # The server is ready when its socket exists.
        deadline = time.monotonic() + 30
        while not self._server_socket_ready():
            if self._server.poll() is not None or time.monotonic() > deadline:
                raise WineError("wineserver did not start")
            time.sleep(0.01)

    def _server_socket_ready(self):
        folder = _server_folder(self.prefix)
        return folder is not None and os.path.exists(os.path.join(folder, "socket"))

    # -- running programs

    def _take_launcher(self):
        while self._idle:
            launcher = self._idle.pop()
            if launcher.alive():
                return launcher
        launcher = _Launcher(self)
        self._launchers.append(launcher)
        return launcher

    def _return_launcher(self, launcher):
        self._idle.append(launcher)

    def helper(self, name):
        return os.path.join(HELPERS, name)

    def start_program(self, exe, command_line, cwd=None, env=None, timeout=30, stdin=None,
                      transcript=True, keys=None):
        """Starts a program and returns at once; .wait() gives its RunResult.

        stdin is typed into the console window (a line feed as Enter) and
        ended with Ctrl+Z, the console's end of input; keys are typed as
        they are. env adds Windows-side variables. transcript=False runs
        the program without the automation setting."""
        if stdin is not None:
            keys = (keys or "") + stdin + "\x1a"
        return Program(self, exe, command_line, cwd, env, timeout, keys, transcript)

    def run(self, exe, command_line, cwd=None, env=None, timeout=30, stdin=None, keys=None):
        """Runs a program with the exact raw command line and waits for it."""
        return self.start_program(exe, command_line, cwd, env, timeout, stdin,
                                  keys=keys).wait()

    def wine_tool(self, *argv, timeout=TOOL_TIMEOUT):
        """Runs a Wine command such as reg or a helper; returns its output."""
        status, output = _run([self.wine] + list(argv), self.env, timeout)
        if status is None:
            raise WineError("wine %s timed out" % " ".join(argv))
        return output

    # -- windows

    def windows(self, pid=None):
        """The top-level windows (of one Windows process id) as dicts."""
        argv = [self.helper("window_probe.exe"), "list"]
        if pid is not None:
            argv.append(str(pid))
        return [json.loads(line) for line in self.wine_tool(*argv).splitlines()
                if line.startswith("{")]

    def wait_for_window(self, predicate, pid=None, timeout=10):
        """Polls the window list until one window satisfies predicate."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for w in self.windows(pid):
                if predicate(w):
                    return w
            time.sleep(0.02)
        return None

    def press_ok(self, hwnd):
        self.wine_tool(self.helper("window_probe.exe"), "press", str(hwnd))

    def find_window(self, title_regex, timeout=10):
        """The X window id of the first window whose title matches."""
        deadline = time.monotonic() + timeout
        while True:
            r = subprocess.run(["xdotool", "search", "--name", title_regex], env=self.env,
                               capture_output=True, timeout=TOOL_TIMEOUT)
            ids = r.stdout.split()
            if ids:
                return int(ids[0])
            if time.monotonic() > deadline:
                return None
            time.sleep(0.02)

    def screenshot(self, window_id, path):
        subprocess.run(["import", "-window", str(window_id), path], env=self.env,
                       check=True, capture_output=True, timeout=TOOL_TIMEOUT)
        return path
