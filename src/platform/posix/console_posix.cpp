// The host's console: script output goes to standard output as written,
// keys and screen work go to the terminal console.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "platform/posix/console_posix.h"
#include "platform/posix/terminal_console.h"
#include "windows/console.h"
#include "windows/console_streams.h"
#include "windows/key_queue.h"

struct ConsoleWindow {
  ConsoleStreams streams{stdin, stdout, stderr};
  KeyQueue keys;
  int titleDepth = 0;
};

namespace {

// The terminal (or pipe) the program started with, on descriptors of its
// own: a script that reopens stdin or stdout does not move the console.
std::FILE* g_consoleOutput = nullptr;

std::FILE* OpenConsoleOutput() {
  int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  std::FILE* out = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!out && fd >= 0) close(fd);
  return out ? out : stdout;
}

}  // namespace

std::FILE* HostConsoleOutput() {
  return g_consoleOutput ? g_consoleOutput : stdout;
}

ConsoleWindow* CreateHostConsole() {
  if (!g_consoleOutput) {
    g_consoleOutput = OpenConsoleOutput();
    int input = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    int output = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (input >= 0 && output >= 0) posix::TerminalUseDescriptors(input, output);
  }
  return new ConsoleWindow;
}

void DestroyHostConsole(ConsoleWindow* console) {
  fflush(HostConsoleOutput());
  delete console;
}

bool ConsoleWriteText(ConsoleWindow*, const char* text, size_t length) {
  return fwrite(text, 1, length, HostConsoleOutput()) == length;
}

void ConsoleShow(ConsoleWindow*) {}

void ConsoleGetSize(ConsoleWindow*, int* columns, int* rows) {
  posix::TerminalSize(columns, rows);
}

// A terminal's size belongs to the terminal: nothing to resize here.
void ConsoleSetSize(ConsoleWindow*, int, int) {}
void ConsoleSetLineLimit(ConsoleWindow*, int) {}

void ConsoleClearPage(ConsoleWindow*) {
  fflush(HostConsoleOutput());
  posix::TerminalClear();
}

// Without a terminal to ask, the cursor reads as the home position.
void ConsoleGetCursor(ConsoleWindow*, int* column, int* row) {
  fflush(HostConsoleOutput());
  if (posix::TerminalGetCursor(column, row)) return;
  *column = 0;
  *row = 0;
}

void ConsoleSetCursor(ConsoleWindow*, int column, int row) {
  fflush(HostConsoleOutput());
  posix::TerminalSetCursor(column, row);
}

void ConsoleBeginTitle(ConsoleWindow* console, const char*) {
  console->titleDepth++;
}

void ConsoleEndTitle(ConsoleWindow* console) {
  if (console->titleDepth > 0) console->titleDepth--;
}

ConsoleStreams* ConsoleStreamsOf(ConsoleWindow* console) {
  return &console->streams;
}

KeyQueue* ConsoleKeysOf(ConsoleWindow* console) { return &console->keys; }

void ConsolePollKeys(ConsoleWindow* console) {
  posix::PollTerminalKeys(console);
}

bool ConsoleWaitMessage(ConsoleWindow* console) {
  fflush(HostConsoleOutput());
  int key = posix::TerminalReadKey(true);
  if (key < 0) return false;
  console->keys.PushKey(static_cast<uint32_t>(key));
  return true;
}
