"""Bind tests shared by both targets: bind a script, run the program that
was written, and look at its bytes. A target (the host program, or the
Windows program under Wine) runs programs and tells how they name files;
every case works in a temporary folder of its own, never in the source tree.

A case is a function (target, folder) that raises CaseFailed. The scripts
beside this file carry "// target: bind", so the golden runner leaves them
to these cases; their expect directives describe the bound program's run.
"""
import os
import random
import shlex
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(os.path.dirname(HERE)))

from run_golden import Case  # noqa: E402  (the directive reader)

# In the interpreter's image: four lead bytes, then the record of a program
# without code (offset 0, length 0) and its tag.
TAG = b"BindStats\0"
PLAIN_RECORD = b"\x01\x01\x01\x00" + bytes(8) + TAG

MSG_0101 = '0101: Bound file "%s" already exists; cannot overwrite.'
MSG_0102 = '0102: Unable to open "%s" for writing.'
MSG_0103 = '0103: Error in source file "%s".'
MSG_0104 = '0104: Error writing bound file "%s".'
MSG_1101 = '1101: Unmatched function call "(" in function "main"; ")" expected.'
MSG_6090 = '6090: Error parsing Environment Variable "%s".'
ERROR_NEAR = 'Error near: File "%s", Line Number '


class CaseFailed(AssertionError):
    pass


def check(condition, what):
    if not condition:
        raise CaseFailed(what)


def equal(got, expected, what):
    if got != expected:
        raise CaseFailed("%s:\n  expected %r\n  got      %r" % (what, expected, got))


class Outcome:
    """A finished run: its exit code (None when it did not end in time),
    its standard output and its message lines. Under Wine both arrive in
    one transcript, kept in [transcript]."""

    def __init__(self, exit_code, stdout="", messages="", transcript=None):
        self.exit_code = exit_code
        self.stdout = stdout
        self.messages = messages
        self.transcript = transcript

    def __repr__(self):
        return "Outcome(exit=%r, stdout=%r, messages=%r, transcript=%r)" % (
            self.exit_code, self.stdout, self.messages, self.transcript)


def out(text):
    return ("out", text)


def line(text):
    return ("out", text + "\n")


def message(text):
    return ("message", text + "\n")


def expect(target, outcome, events, exit_code, what, forms=()):
    """Compares a run with the events it should show, in order, and its
    exit code. [forms] are (text, placeholder) pairs replaced in what the
    program wrote, so that paths of the run read as {PROGRAM} or {DIR}/."""
    check(outcome.exit_code is not None, "%s did not end in time (%r)" % (what, outcome))

    def normal(text):
        for form, placeholder in forms:
            text = text.replace(form, placeholder).replace(form.lower(), placeholder)
        return text

    if target.transcripts:
        equal(normal(outcome.transcript), "".join(t for _, t in events), what + ", transcript")
    else:
        equal(normal(outcome.stdout), "".join(t for k, t in events if k == "out"),
              what + ", output")
        equal(normal(outcome.messages), "".join(t for k, t in events if k == "message"),
              what + ", messages")
    equal(outcome.exit_code, exit_code, what + ", exit code")


def script_events(case):
    return [line(t) if k == "expect" else message(t) for k, t in case.events]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def record_of(data):
    """Position, code offset and code length of the record in a file."""
    at = data.find(TAG) - 8
    check(at >= 0, "no record in the bound file")
    offset, length = struct.unpack_from("<II", data, at)
    return at, offset, length


def bind(target, folder, script, name="prog", env=None):
    """Binds a script of this folder (copied into [folder]) to [name];
    answers the run and the path of the file the program should write."""
    shutil.copy(os.path.join(HERE, script), folder)
    outcome = target.run(target.interpreter, ["/BIND=" + name, script], folder, env)
    if not os.path.splitext(name.replace("\\", "/"))[1]:
        name += target.extension
    return outcome, os.path.join(folder, name)


def bind_ok(target, folder, script, name="prog"):
    outcome, program = bind(target, folder, script, name)
    expect(target, outcome, [], 0, "binding %s" % script)
    check(os.path.isfile(program), "binding %s wrote no %s" % (script, program))
    return program


def program_forms(target, program, folder):
    return [(target.native(program), "{PROGRAM}"),
            (target.native(folder) + target.separator, "{DIR}/")]


def files_in(folder):
    return sorted(os.listdir(folder))


# -- the cases


def run_script(script, *others):
    """Binds [script] and runs the result with the script's arguments and
    environment, [others] of this folder beside it; it must show what the
    script's directives say."""

    def run(target, folder):
        case = Case(os.path.join(HERE, script))
        for other in others:
            shutil.copy(os.path.join(HERE, other), folder)
        program = bind_ok(target, folder, script)
        args = shlex.split(case.args or "")
        outcome = target.run(program, args, folder, case.env)
        expect(target, outcome, script_events(case), case.exit, "bound " + script,
               program_forms(target, program, folder))

    run.__name__ = "run_" + os.path.splitext(script)[0]
    return run


def u16(n):
    return struct.pack("<H", n)


def s16(n):
    return struct.pack("<h", n)


def record_and_stream(target, folder):
    """The interpreter holds the plain record once; the bound file is the
    interpreter with the record patched to its own size and the stream's
    length, followed by the stream of the global code and nothing else."""
    interpreter = read(target.interpreter)
    equal(interpreter.count(PLAIN_RECORD), 1, "plain records in the interpreter's file")
    program = bind_ok(target, folder, "only_printf.vek")
    stream = (u16(0xFFFF) + u16(23) + b":Global Initialization:" + s16(0)
              + u16(0x0A)                                   # {
              + u16(0x1E) + u16(6) + b"printf"              # call ( with its name
              + u16(0x06) + s16(-4) + u16(2) + b"x\0"       # the string "x"
              + u16(0x0C) + u16(2)                          # call ), 2 tokens back
              + u16(0x0E)                                   # ;
              + u16(0x0B) + u16(5)                          # }, 5 tokens back
              + u16(0xFFFE))
    at = interpreter.index(PLAIN_RECORD) + 4
    patched = struct.pack("<II", len(interpreter), len(stream))
    expected = interpreter[:at] + patched + interpreter[at + 8:] + stream
    bound = read(program)
    equal(len(bound), len(expected), "size of the bound file")
    check(bound == expected, "the bound file is not the interpreter, patched, and the stream")
    expect(target, target.run(program, [], folder), [out("x")], 0, "the bound program")


def bind_twice(target, folder):
    """Binding to an existing name fails and leaves the file as it was."""
    program = bind_ok(target, folder, "arguments.vek", "twice")
    before = read(program), os.stat(program).st_mtime_ns
    outcome, _ = bind(target, folder, "arguments.vek", "twice")
    expect(target, outcome, [message(MSG_0101 % ("twice" + target.extension))], 255,
           "binding again")
    equal((read(program), os.stat(program).st_mtime_ns), before, "the first file")


def default_extension(target, folder):
    """A name without extension gets the platform's; one with an extension
    keeps it."""
    bind_ok(target, folder, "only_printf.vek", "named")
    bind_ok(target, folder, "only_printf.vek", "named.bin")
    equal(files_in(folder), sorted(["only_printf.vek", "named" + target.extension, "named.bin"]),
          "files written")


def syntax_error(target, folder):
    """A script that does not tokenize writes no file."""
    outcome, _ = bind(target, folder, "syntax_error.vek")
    text = outcome.transcript if target.transcripts else outcome.messages
    first, _, rest = text.partition("\n")
    equal(first, MSG_1101, "the first message")
    position = ERROR_NEAR % (target.native(folder) + target.separator + "syntax_error.vek")
    check(rest.lower().startswith(position.lower()), "no position line: %r" % rest)
    equal(outcome.exit_code, 255, "exit code")
    equal(files_in(folder), ["syntax_error.vek"], "files after the failed bind")


def environment_at_bind(target, folder):
    """Names are resolved when binding: an environment variable that cannot
    be read stops the bind with its error, and no file is written."""
    value = "TAVRO_BIND_BAD.1=2"
    outcome, _ = bind(target, folder, "environment_fatal.vek", env={"TAVRO_BIND_BAD.1": "2"})
    text = outcome.transcript if target.transcripts else outcome.messages
    equal(text.partition("\n")[0], MSG_6090 % value, "the first message")
    equal(outcome.exit_code, 255, "exit code")
    equal(files_in(folder), ["environment_fatal.vek"], "files after the failed bind")


def _patch_record(field, value):
    def damage(data):
        at, _, _ = record_of(data)
        data = bytearray(data)
        struct.pack_into("<I", data, at + 4 * field, value)
        return bytes(data)
    return damage


def _global_code_start(data):
    _, offset, _ = record_of(data)
    return offset + 2 + 2 + 23 + 2  # start mark, name length, name, names count


DAMAGES = [
    ("cut short", lambda d: d[:-3]),
    ("cut at the code", lambda d: d[:record_of(d)[1]]),
    ("length past the end", _patch_record(1, 0xFFFFFFF0)),
    ("offset past the end", lambda d: _patch_record(0, len(d) + 1000)(d)),
    ("a code no stream holds", lambda d: d[:_global_code_start(d)] + u16(0x0003)
     + d[_global_code_start(d) + 2:]),
    ("no global code", lambda d: d[:record_of(d)[1]] + d[record_of(d)[1]:].replace(
        b":Global Initialization:", b":Global Initialisation:")),
]


def damaged_files(target, folder):
    """A bound file cut short or damaged ends with a fatal message, not a
    crash, whatever its record says."""
    program = bind_ok(target, folder, "arguments.vek")
    good = read(program)
    for what, damage in DAMAGES:
        damaged = damage(good)
        check(damaged != good, "%s changed nothing" % what)
        write(program, damaged)
        outcome = target.run(program, ["a"], folder)
        expect(target, outcome, [message(MSG_0103 % "{PROGRAM}")], 255, what,
               program_forms(target, program, folder))


def _main_names_count(data):
    """Where main's names count lies in the stream of locals.vek."""
    _, offset, _ = record_of(data)
    at = data.index(u16(0xFFFF) + u16(4) + b"main", offset)
    return at + 2 + 2 + 4


def _set_s16(position, value):
    def damage(data):
        at = position(data)
        return data[:at] + s16(value) + data[at + 2:]
    return damage


# main() { x = 1; ... }: after the names count come "{" and the local x.
def _first_local(data):
    at = _main_names_count(data) + 2
    equal(data[at:at + 6], u16(0x0A) + u16(0x07) + s16(0), "main's first tokens")
    return at + 4


LOCAL_DAMAGES = [
    ("a local slot past the names count", _set_s16(_first_local, 0x7FFF)),
    ("a local slot equal to the names count", _set_s16(_first_local, 1)),
    ("a parameter slot past the names count", _set_s16(_first_local, -2)),
    ("the most negative slot", _set_s16(_first_local, -0x8000)),
    ("the names count lowered to 0", _set_s16(_main_names_count, 0)),
]


def damaged_locals(target, folder):
    """Slot indices are checked against the names count the record gives:
    a damaged one ends with the fatal message before anything runs."""
    program = bind_ok(target, folder, "locals.vek")
    good = read(program)
    expect(target, target.run(program, [], folder), [line("1")], 0, "the good program")
    for what, damage in LOCAL_DAMAGES:
        damaged = damage(good)
        check(damaged != good, "%s changed nothing" % what)
        write(program, damaged)
        outcome = target.run(program, [], folder)
        expect(target, outcome, [message(MSG_0103 % "{PROGRAM}")], 255, what,
               program_forms(target, program, folder))


def damaged_bytes(target, folder):
    """Every byte of a small stream changed in turn: the program runs or
    ends with a message, but never crashes or hangs."""
    program = bind_ok(target, folder, "only_printf.vek")
    good = read(program)
    _, offset, length = record_of(good)
    rng = random.Random(6)
    for position in range(offset, offset + length):
        for value in (good[position] ^ 0xFF, rng.randrange(256)):
            if value == good[position]:
                continue
            write(program, good[:position] + bytes([value]) + good[position + 1:])
            outcome = target.run(program, [], folder, timeout=10)
            # A sanitizer build reports faults on standard error.
            check(outcome.exit_code is not None and outcome.exit_code >= 0
                  and "Sanitizer" not in outcome.messages
                  and "runtime error:" not in outcome.messages,
                  "byte %d set to %d: %r" % (position - offset, value, outcome))


def too_big(target, folder):
    """A constant longer than the stream's 16-bit counts cannot be written:
    the bind fails before any file is made."""
    # Adjacent strings join into one constant.
    pieces = b"\n".join(b'"' + b"x" * 1000 + b'"' for _ in range(70))
    write(os.path.join(folder, "big.vek"), b"text = " + pieces + b";\n")
    outcome = target.run(target.interpreter, ["/BIND=big", "big.vek"], folder)
    expect(target, outcome, [message(MSG_0104 % ("big" + target.extension))], 255,
           "binding a constant of 70000 bytes")
    equal(files_in(folder), ["big.vek"], "files after the failed bind")


def not_creatable(target, folder):
    name = "missing" + target.separator + "prog"
    outcome, _ = bind(target, folder, "only_printf.vek", name)
    expect(target, outcome, [message(MSG_0102 % (name + target.extension))], 255,
           "binding into a missing folder")


def short_write(target, folder):
    """A file that cannot be written whole is reported and taken away."""
    shutil.copy(os.path.join(HERE, "only_printf.vek"), folder)
    outcome = target.run(target.interpreter, ["/BIND=big", "only_printf.vek"], folder,
                         file_size_limit=64 * 1024)
    expect(target, outcome, [message(MSG_0104 % "big")], 255, "binding past the size limit")
    equal(files_in(folder), ["only_printf.vek"], "files after the failed bind")


def bound_command_line(target, folder):
    """A bound program reads no /BIND= option, starts no shell and takes no
    word for code: every word goes to main."""
    program = bind_ok(target, folder, "command_line.vek")
    forms = program_forms(target, program, folder)
    runs = [
        (["/BIND=zzz", "x"], [line("argc=3"), line("[/BIND=zzz]"), line("[x]")]),
        ([], [line("argc=1")]),
        (["printf(1)"], [line("argc=2"), line("[printf(1)]")]),
    ]
    for args, events in runs:
        expect(target, target.run(program, args, folder), events, 0,
               "bound program with %r" % args, forms)
    equal(files_in(folder), sorted(["command_line.vek", os.path.basename(program)]),
          "files after the runs")


def code_as_text(target, folder):
    """Code given as text on the command line binds as a script does."""
    name = "text"
    outcome = target.run(target.interpreter, ["/BIND=" + name, 'printf("t\\n")'], folder)
    expect(target, outcome, [], 0, "binding code given as text")
    program = os.path.join(folder, name + target.extension)
    expect(target, target.run(program, [], folder), [line("t")], 0, "the bound text")


def unbound_interpreter(target, folder):
    """The interpreter itself carries no code."""
    outcome = target.run(target.interpreter, ['printf("%d\\n",Bound())'], folder)
    expect(target, outcome, [line("0")], 0, "Bound() in the interpreter")


CASES = [
    unbound_interpreter,
    record_and_stream,
    run_script("arguments.vek"),
    run_script("program_arguments.vek"),
    run_script("language.vek"),
    run_script("runtime_error.vek"),
    run_script("environment_fatal.vek"),
    run_script("interpret.vek", "interpreted.vek"),
    bound_command_line,
    code_as_text,
    bind_twice,
    default_extension,
    syntax_error,
    environment_at_bind,
    not_creatable,
    too_big,
    damaged_files,
    damaged_locals,
]

# Cases that need what only the host offers (a file size limit) or that
# run a program a hundred times.
HOST_CASES = [short_write, damaged_bytes]


def join_command_line(args):
    """The command line the host program rebuilds from its arguments:
    words holding blanks or tabs in double quotes."""
    return " ".join('"%s"' % a if (" " in a or "\t" in a) else a for a in args)
