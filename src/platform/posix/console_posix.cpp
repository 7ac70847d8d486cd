// The host's console: script output goes to standard output as written,
// typed keys come from standard input.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/posix/console_posix.h"
#include "windows/console.h"
#include "windows/console_streams.h"
#include "windows/key_queue.h"

struct ConsoleWindow {
  ConsoleStreams streams{stdin, stdout, stderr};
  KeyQueue keys;
  int titleDepth = 0;
};

namespace {

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void WriteEscape(const std::string& sequence) {
  if (!OutputIsTerminal()) return;
  fputs(sequence.c_str(), stdout);
  fflush(stdout);
}

}  // namespace

ConsoleWindow* CreateHostConsole() { return new ConsoleWindow; }

void DestroyHostConsole(ConsoleWindow* console) { delete console; }

bool ConsoleWriteText(ConsoleWindow*, const char* text, size_t length) {
  return fwrite(text, 1, length, stdout) == length;
}

void ConsoleShow(ConsoleWindow*) {}

void ConsoleGetSize(ConsoleWindow*, int* columns, int* rows) {
  struct winsize size {};
  if (OutputIsTerminal() && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
      size.ws_col > 0 && size.ws_row > 0) {
    *columns = size.ws_col;
    *rows = size.ws_row;
    return;
  }
  *columns = 80;
  *rows = 25;
}

// A terminal's size belongs to the terminal: nothing to resize here.
void ConsoleSetSize(ConsoleWindow*, int, int) {}
void ConsoleSetLineLimit(ConsoleWindow*, int) {}

void ConsoleClearPage(ConsoleWindow*) { WriteEscape("\x1b[2J\x1b[H"); }

// The terminal does not report its cursor without a round trip; the host
// console answers the home position.
void ConsoleGetCursor(ConsoleWindow*, int* column, int* row) {
  *column = 0;
  *row = 0;
}

void ConsoleSetCursor(ConsoleWindow*, int column, int row) {
  fflush(stdout);
  WriteEscape("\x1b[" + std::to_string(row + 1) + ";" +
              std::to_string(column + 1) + "H");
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

bool ConsoleWaitMessage(ConsoleWindow* console) {
  fflush(stdout);
  char buffer[256];
  ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) return false;
  // The Enter key types a carriage return, as in the console window.
  for (ssize_t i = 0; i < n; i++) {
    unsigned char c = static_cast<unsigned char>(buffer[i]);
    console->keys.PushKey(c == '\n' ? 13 : c);
  }
  return true;
}
