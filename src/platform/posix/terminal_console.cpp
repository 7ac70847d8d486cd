// The host's terminal as the console: raw-mode key reading with escape
// sequence decoding, size, cursor and clearing, and the console signals.
#include "platform/posix/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/run_flags.h"
#include "console/console.h"
#include "console/key_queue.h"

namespace posix {
namespace {

// How long the rest of an escape sequence may take after its ESC; a lone
// ESC is the Escape key.
constexpr int kEscapeWaitMs = 50;
// How long a terminal may take to answer a cursor position request.
constexpr int kCursorReportWaitMs = 500;
constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 25;

constexpr uint32_t kVkPageUp = 0x21, kVkPageDown = 0x22, kVkEnd = 0x23,
                   kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26,
                   kVkRight = 0x27, kVkDown = 0x28;

uint32_t VirtualKey(uint32_t vk) { return kKeyCodeVirtualBase + vk; }
uint32_t FunctionKey(int n) { return VirtualKey(kVkF1 + n - 1); }

struct Terminal {
  int input = STDIN_FILENO;
  int output = STDOUT_FILENO;
  int inputIsTerminal = -1;  // not asked yet
  int outputIsTerminal = -1;
  int echoOutput = -1;  // the input's terminal opened for writing, or -1
  bool echoOutputTried = false;
  bool ended = false;
  KeyQueue keys;  // decoded, not yet taken
  unsigned char bytes[256];
  int byteCount = 0;
  bool awaitingCursorReport = false;
  bool cursorReportsMissing = false;  // asked once in vain: ask no more
  bool haveCursorReport = false;
  int reportColumn = 0, reportRow = 0;
};

Terminal g_terminal;

// What the signal handlers may touch.
struct termios g_savedMode;
volatile sig_atomic_t g_rawInput = -1;  // descriptor put in raw mode, or -1
int g_wakePipe[2] = {-1, -1};

void RestoreMode() {
  int fd = g_rawInput;
  if (fd < 0) return;
  tcsetattr(fd, TCSANOW, &g_savedMode);
  g_rawInput = -1;
}

void Wake() {
  if (g_wakePipe[1] < 0) return;
  char c = 0;
  ssize_t ignored = write(g_wakePipe[1], &c, 1);
  (void)ignored;
}

void OnInterrupt(int) {
  g_breakFlag = true;
  Wake();
}

void OnHangUp(int) {
  g_breakFlag = true;
  g_quitFlag = true;
  RestoreMode();
  Wake();
}

// Handlers are reset to the default action on entry (SA_RESETHAND).
void OnTerminate(int signal) {
  RestoreMode();
  raise(signal);
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

// Single keys without echo; Ctrl+C stays a signal, but Ctrl+Z, Ctrl+\,
// Ctrl+S, Ctrl+Q and Ctrl+V arrive as keys, and Enter reads as 13.
void EnterKeyMode() {
  if (g_rawInput >= 0) return;
  int fd = g_terminal.input;
  struct termios mode;
  if (tcgetattr(fd, &mode) != 0) return;
  g_savedMode = mode;
  mode.c_lflag &= ~(ICANON | ECHO | IEXTEN);
  mode.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;
  if (tcsetattr(fd, TCSANOW, &mode) == 0) g_rawInput = fd;
}

// Asked once per descriptor: a kbhit loop polls the input all the time.
bool InputIsTerminal() {
  Terminal& t = g_terminal;
  if (t.inputIsTerminal < 0) t.inputIsTerminal = isatty(t.input) == 1;
  return t.inputIsTerminal == 1;
}
bool OutputIsTerminal() {
  Terminal& t = g_terminal;
  if (t.outputIsTerminal < 0) t.outputIsTerminal = isatty(t.output) == 1;
  return t.outputIsTerminal == 1;
}

void WriteAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

void WriteOutput(const char* text) {
  fflush(stdout);
  WriteAll(g_terminal.output, text, strlen(text));
}

// Where echo goes while output is redirected: the input's own terminal,
// opened for writing (the input descriptor may be open for reading only).
int EchoDescriptor() {
  Terminal& t = g_terminal;
  if (OutputIsTerminal()) return t.output;
  if (!t.echoOutputTried) {
    t.echoOutputTried = true;
    if (const char* name = ttyname(t.input))
      t.echoOutput = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  }
  return t.echoOutput >= 0 ? t.echoOutput : t.input;
}

uint32_t TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return VirtualKey(kVkHome);
    case 2:
      return VirtualKey(kVkInsert);
    case 3:
      return VirtualKey(kVkDelete);
    case 4:
    case 8:
      return VirtualKey(kVkEnd);
    case 5:
      return VirtualKey(kVkPageUp);
    case 6:
      return VirtualKey(kVkPageDown);
  }
  // F1-F5 are 11-15, F6-F10 17-21, F11-F14 23-26, F15-F16 28-29.
  static const int kFunctionCodes[] = {11, 12, 13, 14, 15, 17, 18, 19,
                                       20, 21, 23, 24, 25, 26, 28, 29};
  for (int i = 0; i < 16; i++)
    if (kFunctionCodes[i] == n) return FunctionKey(i + 1);
  return 0;
}

// The key of a final letter shared by CSI and SS3 sequences; 0 if none.
uint32_t LetterKey(unsigned char c) {
  switch (c) {
    case 'A':
      return VirtualKey(kVkUp);
    case 'B':
      return VirtualKey(kVkDown);
    case 'C':
      return VirtualKey(kVkRight);
    case 'D':
      return VirtualKey(kVkLeft);
    case 'H':
      return VirtualKey(kVkHome);
    case 'F':
      return VirtualKey(kVkEnd);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FunctionKey(c - 'P' + 1);
    case 'Z':
      return kKeyShiftTab;
  }
  return 0;
}

// Matches an escape sequence at the start of [s]: the bytes it takes (its
// key in [key], 0 for a sequence that is swallowed), 0 when it may still
// be incomplete, -1 when ESC does not start a sequence here.
int MatchEscape(const unsigned char* s, int n, uint32_t* key) {
  *key = 0;
  if (n < 2) return 0;
  if (s[1] == 'O') {
    if (n < 3) return 0;
    unsigned char c = s[2];
    if (c == 'M') {
      *key = 13;  // keypad Enter
    } else if (c >= 'j' && c <= 'y') {
      *key = static_cast<unsigned char>("*+,-./0123456789"[c - 'j']);
    } else {
      *key = LetterKey(c);
    }
    return 3;
  }
  if (s[1] != '[') return -1;
  if (n < 3) return 0;
  if (s[2] == '[') {  // the Linux console's F1-F5
    if (n < 4) return 0;
    if (s[3] >= 'A' && s[3] <= 'E') *key = FunctionKey(s[3] - 'A' + 1);
    return 4;
  }
  int params[4] = {0, 0, 0, 0};
  int count = 0;
  int i = 2;
  for (; i < n; i++) {
    unsigned char c = s[i];
    if (c >= '0' && c <= '9') {
      if (count == 0) count = 1;
      if (count <= 4 && params[count - 1] < 10000)
        params[count - 1] = params[count - 1] * 10 + (c - '0');
    } else if (c == ';') {
      count = count == 0 ? 2 : count + 1;
    } else if (c >= 0x40 && c <= 0x7E) {
      break;
    } else if (c < 0x20 || c > 0x3F) {
      return -1;  // not a parameter byte: no sequence
    }
  }
  if (i >= n) return i >= 32 ? -1 : 0;
  unsigned char final = s[i];
  Terminal& t = g_terminal;
  if (final == 'R' && count == 2 && t.awaitingCursorReport) {
    t.reportRow = params[0];
    t.reportColumn = params[1];
    t.haveCursorReport = true;
    t.awaitingCursorReport = false;
  } else if (final == '~') {
    *key = TildeKey(params[0]);
  } else {
    *key = LetterKey(final);
  }
  return i + 1;
}

void TakeBytes(int count) {
  Terminal& t = g_terminal;
  memmove(t.bytes, t.bytes + count, t.byteCount - count);
  t.byteCount -= count;
}

// Turns the bytes read into keys. Unless [final], an escape sequence that
// may still be incomplete waits for more bytes.
void Decode(bool final) {
  Terminal& t = g_terminal;
  bool terminal = InputIsTerminal();
  while (t.byteCount > 0) {
    unsigned char c = t.bytes[0];
    if (c == 0) {  // Ctrl+@: no key, as in the console window
      TakeBytes(1);
      continue;
    }
    if (!terminal) {
      // From a file or pipe a line feed stands for the Enter key.
      TakeBytes(1);
      t.keys.PushKey(c == '\n' ? 13 : c);
      continue;
    }
    if (c == 27) {
      uint32_t key = 0;
      int taken = MatchEscape(t.bytes, t.byteCount, &key);
      if (taken == 0 && !final) return;
      if (taken > 0) {
        TakeBytes(taken);
        if (key) t.keys.PushKey(key);
        continue;
      }
    }
    TakeBytes(1);
    // Terminals send DEL for the Backspace key.
    t.keys.PushKey(c == 127 ? 8 : c);
  }
}

enum class ReadResult { kData, kTimeout, kInterrupted, kEnded };

// Waits up to [timeoutMs] (-1: without limit) for input and appends it to
// the byte buffer.
ReadResult ReadBytes(int timeoutMs) {
  Terminal& t = g_terminal;
  for (;;) {
    struct pollfd fds[2] = {{t.input, POLLIN, 0}, {g_wakePipe[0], POLLIN, 0}};
    int n = poll(fds, g_wakePipe[0] >= 0 ? 2 : 1, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ReadResult::kEnded;
    if (n == 0) return ReadResult::kTimeout;
    if (g_wakePipe[0] >= 0 && (fds[1].revents & POLLIN)) {
      char drain[64];
      while (read(g_wakePipe[0], drain, sizeof drain) > 0) {
      }
      return ReadResult::kInterrupted;
    }
    if (fds[0].revents & POLLNVAL) return ReadResult::kEnded;
    int room = static_cast<int>(sizeof t.bytes) - t.byteCount;
    if (room <= 0) return ReadResult::kData;
    ssize_t got = read(t.input, t.bytes + t.byteCount, room);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A terminal that went away reads as an error (EIO), a pipe as 0.
    if (got <= 0) return ReadResult::kEnded;
    t.byteCount += static_cast<int>(got);
    return ReadResult::kData;
  }
}

// Reads and decodes until a key is there or, with [wait] false, nothing
// more is to be had. False when the wait ended without a key for a reason
// other than an empty input (end, quit, break).
bool Pump(bool wait) {
  Terminal& t = g_terminal;
  if (InputIsTerminal()) EnterKeyMode();
  while (t.keys.Empty()) {
    if (t.ended) return false;
    if (wait && g_quitFlag) return false;
    int timeout = t.byteCount > 0 ? kEscapeWaitMs : (wait ? -1 : 0);
    switch (ReadBytes(timeout)) {
      case ReadResult::kData:
        Decode(false);
        break;
      case ReadResult::kTimeout:
        if (t.byteCount == 0) return true;
        Decode(true);
        break;
      case ReadResult::kInterrupted:
        Decode(true);
        // A wake left from a break already taken is no reason to stop.
        if (wait && t.keys.Empty() && (g_breakFlag || g_quitFlag)) return false;
        break;
      case ReadResult::kEnded:
        Decode(true);
        t.ended = true;
        break;
    }
  }
  return true;
}

}  // namespace

void InstallTerminalConsole() {
  if (g_wakePipe[0] < 0 && pipe(g_wakePipe) == 0) {
    for (int fd : g_wakePipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  Install(SIGINT, OnInterrupt, SA_RESTART);
  Install(SIGHUP, OnHangUp, SA_RESTART);
  Install(SIGTERM, OnTerminate, SA_RESETHAND);
  Install(SIGQUIT, OnTerminate, SA_RESETHAND);
  static bool registered = false;
  if (!registered) atexit(RestoreTerminal);
  registered = true;
}

void RestoreTerminal() { RestoreMode(); }

void TerminalUseDescriptors(int input, int output) {
  RestoreMode();
  Terminal& t = g_terminal;
  if (t.echoOutput >= 0) close(t.echoOutput);
  t.echoOutput = -1;
  t.echoOutputTried = false;
  t.input = input;
  t.output = output;
  t.inputIsTerminal = -1;
  t.outputIsTerminal = -1;
  t.ended = false;
  t.keys.Clear();
  t.byteCount = 0;
  t.awaitingCursorReport = false;
  t.haveCursorReport = false;
  t.cursorReportsMissing = false;
}

int TerminalReadKey(bool wait) {
  uint32_t key = 0;
  if (!Pump(wait) || !g_terminal.keys.PopKey(&key)) return -1;
  return static_cast<int>(key);
}

void PollTerminalKeys(ConsoleWindow* console) {
  KeyQueue* keys = ConsoleKeysOf(console);
  for (int key; (key = TerminalReadKey(false)) >= 0;)
    keys->PushKey(static_cast<uint32_t>(key));
}

int TerminalKeyWaiting() {
  Pump(false);
  return static_cast<int>(g_terminal.keys.PeekKey());
}

bool TerminalInputEnded() {
  return g_terminal.ended && g_terminal.keys.Empty();
}

void TerminalEcho(const char* text, size_t length) {
  if (!InputIsTerminal()) return;
  const int fd = EchoDescriptor();
  for (size_t i = 0; i < length; i++) {
    if (text[i] == '\b')
      WriteAll(fd, "\b \b", 3);
    else
      WriteAll(fd, text + i, 1);
  }
}

void TerminalSize(int* columns, int* rows) {
  struct winsize size {};
  if (ioctl(g_terminal.output, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
      size.ws_row > 0) {
    *columns = size.ws_col;
    *rows = size.ws_row;
    return;
  }
  *columns = kDefaultColumns;
  *rows = kDefaultRows;
}

void TerminalSetCursor(int column, int row) {
  if (!OutputIsTerminal()) return;
  char sequence[32];
  snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row + 1, column + 1);
  WriteOutput(sequence);
}

void TerminalClear() {
  if (OutputIsTerminal()) WriteOutput("\x1b[H\x1b[2J");
}

bool TerminalGetCursor(int* column, int* row) {
  Terminal& t = g_terminal;
  if (!InputIsTerminal() || !OutputIsTerminal() || t.ended ||
      t.cursorReportsMissing)
    return false;
  EnterKeyMode();
  t.awaitingCursorReport = true;
  t.haveCursorReport = false;
  WriteOutput("\x1b[6n");
  // Keys typed meanwhile are decoded and kept.
  while (!t.haveCursorReport) {
    ReadResult r = ReadBytes(kCursorReportWaitMs);
    if (r == ReadResult::kData) {
      Decode(false);
      continue;
    }
    if (r == ReadResult::kEnded) t.ended = true;
    if (r != ReadResult::kInterrupted) break;
  }
  Decode(true);
  t.awaitingCursorReport = false;
  if (!t.haveCursorReport) {
    t.cursorReportsMissing = true;
    return false;
  }
  *column = t.reportColumn > 0 ? t.reportColumn - 1 : 0;
  *row = t.reportRow > 0 ? t.reportRow - 1 : 0;
  return true;
}

}  // namespace posix
