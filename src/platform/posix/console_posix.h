// Making the host's console object.
#pragma once

#include <cstdio>

struct ConsoleWindow;

ConsoleWindow* CreateHostConsole();
void DestroyHostConsole(ConsoleWindow* console);

// Where console text goes: the program's first standard output, whatever
// the script has done with stdout since.
std::FILE* HostConsoleOutput();
