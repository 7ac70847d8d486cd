// The scripts' direct console functions: single keys (getch, getche,
// kbhit) and the screen (ScreenClear, ScreenCursor, ScreenSize).
#pragma once

struct Context;
struct ConsoleWindow;

// Registers the console keys library: getch, getche, kbhit.
void RegisterConsoleKeysLibrary(Context* vekcontext);

// The screen functions sit in the core library's table.
void Lib_ScreenClear(Context* vekcontext);
void Lib_ScreenCursor(Context* vekcontext);
void Lib_ScreenSize(Context* vekcontext);

// The console window's queue fills from the message pump between
// statements; a console without one (the host's terminal) installs a poller
// that moves keys typed so far into the queue without waiting, for kbhit.
using ConsoleKeyPoller = void (*)(ConsoleWindow* console);
void SetConsoleKeyPoller(ConsoleKeyPoller poller);
