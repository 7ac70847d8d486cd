// The host's console: script output goes to standard output as written,
// keys and screen work go to the terminal console.
#include "platform/posix/console_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "console/console.h"
#include "console/console_streams.h"
#include "console/key_queue.h"
#include "platform/posix/terminal_console.h"

struct ConsoleWindow {
  ConsoleStreams streams{stdin, stdout, stderr};
  KeyQueue keys;
  int titleDepth = 0;
};

namespace {

// Null until the program takes descriptors of its own for the console.
std::FILE* g_consoleOutput = nullptr;

int Duplicate(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 3); }

}  // namespace

void UseOwnConsoleDescriptors() {
  int output = Duplicate(STDOUT_FILENO);
  if (output >= 0) g_consoleOutput = fdopen(output, "w");
  if (!g_consoleOutput && output >= 0) close(output);
  int input = Duplicate(STDIN_FILENO);
  int keysOutput = Duplicate(STDOUT_FILENO);
  if (input >= 0 && keysOutput >= 0)
    posix::TerminalUseDescriptors(input, keysOutput);
}

std::FILE* HostConsoleOutput() {
  return g_consoleOutput ? g_consoleOutput : stdout;
}

ConsoleWindow* CreateHostConsole() { return new ConsoleWindow; }

void DestroyHostConsole(ConsoleWindow* console) {
  fflush(HostConsoleOutput());
  delete console;
}

bool ConsoleWriteText(ConsoleWindow*, const char* text, size_t length) {
  return fwrite(text, 1, length, HostConsoleOutput()) == length;
}

void ConsoleEcho(ConsoleWindow*, const char* text, size_t length) {
  fflush(HostConsoleOutput());
  posix::TerminalEcho(text, length);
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
