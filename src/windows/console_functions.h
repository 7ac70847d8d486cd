// The scripts' direct console functions: single keys (getch, getche,
// kbhit) and the screen (ScreenClear, ScreenCursor, ScreenSize).
#pragma once

struct Context;

// Registers the console keys library: getch, getche, kbhit.
void RegisterConsoleKeysLibrary(Context* vekcontext);

// The screen functions sit in the core library's table.
void Lib_ScreenClear(Context* vekcontext);
void Lib_ScreenCursor(Context* vekcontext);
void Lib_ScreenSize(Context* vekcontext);
