// The console object as the portable code sees it. The Win32 console window
// and the host's terminal console each implement these operations; a
// context reaches its console through its window field.
#pragma once

#include <cstddef>

struct ConsoleWindow;
class ConsoleStreams;
class KeyQueue;

// Lays [length] bytes into the console at the cursor; false when refused
// (a write from inside a write).
bool ConsoleWriteText(ConsoleWindow* console, const char* text, size_t length);

// Shows characters typed at the console as a read takes them. The console
// window lays them into its buffer; the host shows them on the terminal
// the person types at, and not at all for input that is not typed.
void ConsoleEcho(ConsoleWindow* console, const char* text, size_t length);

// The first call brings the console up; later calls do nothing.
void ConsoleShow(ConsoleWindow* console);

void ConsoleGetSize(ConsoleWindow* console, int* columns, int* rows);
void ConsoleSetSize(ConsoleWindow* console, int columns, int rows);
void ConsoleSetLineLimit(ConsoleWindow* console, int limit);
void ConsoleClearPage(ConsoleWindow* console);
// The cursor, the row counted from the top line shown.
void ConsoleGetCursor(ConsoleWindow* console, int* column, int* row);
void ConsoleSetCursor(ConsoleWindow* console, int column, int row);

// The caption while a file runs; runs may nest.
void ConsoleBeginTitle(ConsoleWindow* console, const char* path);
void ConsoleEndTitle(ConsoleWindow* console);

// The streams that belong to the console, and its typed keys.
ConsoleStreams* ConsoleStreamsOf(ConsoleWindow* console);
KeyQueue* ConsoleKeysOf(ConsoleWindow* console);

// Moves keys typed so far into the key queue without waiting (the console
// window's queue fills from the message pump, so it has nothing to do).
void ConsolePollKeys(ConsoleWindow* console);

// Waits for the next message of the thread and dispatches it, so that typed
// keys reach the key queue (the host reads its terminal). False when no
// input can come any more.
bool ConsoleWaitMessage(ConsoleWindow* console);
