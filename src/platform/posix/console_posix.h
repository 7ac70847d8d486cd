// Making the host's console object.
#pragma once

#include <cstdio>

struct ConsoleWindow;

ConsoleWindow* CreateHostConsole();
void DestroyHostConsole(ConsoleWindow* console);

// Gives the console descriptors of its own, taken from the standard ones
// the program started with, so that a script that reopens stdin or stdout
// leaves the console where it was. Called once at start.
void UseOwnConsoleDescriptors();

// Where console text goes: standard output, or the console's own
// descriptor once it has one.
std::FILE* HostConsoleOutput();
