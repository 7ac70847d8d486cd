// The window library: script windows whose messages script functions
// handle (Instance, ScreenHandle, BaseWindowFunction, BreakWindow,
// DoWindows, MakeWindow, MessageFilter, SubclassWindow). The host program
// has no window system and registers ScreenHandle alone.
#pragma once

struct Context;

void RegisterWindowLibrary(Context* vekcontext);

// ScreenHandle(): the console window handle as an int (0 on the host).
void Lib_ScreenHandle(Context* vekcontext);

// The shared class of script windows goes with the console (Windows only).
void UnregisterScriptClass();
