// The interactive shell's state: its two filter slots, the library of
// the functions that fill them, and the line editor.
#pragma once

#include <string>

struct Context;
struct FunctionRecord;

enum ShellFilterSlot { kCommandFilter = 0, kCharacterFilter = 1 };

struct ShellFilter {
  std::string name;  // empty while no filter is registered
  bool filterPrintable = false;
};

struct ShellState {
  Context* context;  // the shell's own: where filter functions are found
  ShellFilter filters[2];
};

// Registers ShellFilterCommand and ShellFilterCharacter with [context];
// programs run from the shell inherit them with [state].
void RegisterShellLibrary(Context* context, ShellState* state);

// The function registered in [slot], looked up in the shell's context
// each time (a program that registered one may have ended); null when
// none is registered or it no longer exists.
FunctionRecord* ShellFilterFunction(ShellState* state, ShellFilterSlot slot);

// Reads a line with the editor; false at the end of input or when the
// console is closing. A break empties the line.
bool EditLine(ShellState* state, std::string* line);
