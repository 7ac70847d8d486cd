// The host's console: script output goes to standard output as written,
// keys and screen work go to the terminal console.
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

ConsoleWindow* CreateHostConsole() { return new ConsoleWindow; }

void DestroyHostConsole(ConsoleWindow* console) { delete console; }

bool ConsoleWriteText(ConsoleWindow*, const char* text, size_t length) {
  return fwrite(text, 1, length, stdout) == length;
}

void ConsoleShow(ConsoleWindow*) {}

void ConsoleGetSize(ConsoleWindow*, int* columns, int* rows) {
  posix::TerminalSize(columns, rows);
}

// A terminal's size belongs to the terminal: nothing to resize here.
void ConsoleSetSize(ConsoleWindow*, int, int) {}
void ConsoleSetLineLimit(ConsoleWindow*, int) {}

void ConsoleClearPage(ConsoleWindow*) {
  fflush(stdout);
  posix::TerminalClear();
}

// Without a terminal to ask, the cursor reads as the home position.
void ConsoleGetCursor(ConsoleWindow*, int* column, int* row) {
  fflush(stdout);
  if (posix::TerminalGetCursor(column, row)) return;
  *column = 0;
  *row = 0;
}

void ConsoleSetCursor(ConsoleWindow*, int column, int row) {
  fflush(stdout);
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

bool ConsoleWaitMessage(ConsoleWindow* console) {
  fflush(stdout);
  int key = posix::TerminalReadKey(true);
  if (key < 0) return false;
  console->keys.PushKey(static_cast<uint32_t>(key));
  return true;
}
