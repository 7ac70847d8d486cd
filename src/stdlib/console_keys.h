// The console keys library: getch, getche, kbhit.
#pragma once

struct Context;

void RegisterConsoleKeysLibrary(Context* vekcontext);
