// The shell's library: scripts hook a command filter and a character
// filter into the shell.
#include "base/context.h"
#include "driver/shell_state.h"
#include "library/vek_library.h"

namespace {

// Programs run from the shell share its filters.
void* InheritShellState(Context*, void* parentData) { return parentData; }

ShellState* StateOf(Context* vekcontext) {
  return static_cast<ShellState*>(VekLibData(vekcontext));
}

void RegisterFilter(Context* vekcontext, ShellFilterSlot slot) {
  ShellState* state = StateOf(vekcontext);
  Var* name = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!state || !name) return;
  const std::string wanted(TextOf(name));
  if (!VekFindFunction(vekcontext, wanted.c_str(), true)) return;
  ShellFilter& filter = state->filters[slot];
  const std::string previous = filter.name;
  filter.name = wanted;
  if (!previous.empty()) ReturnNewString(vekcontext, previous);
}

// ShellFilterCommand(name)
void Lib_ShellFilterCommand(Context* vekcontext) {
  RegisterFilter(vekcontext, kCommandFilter);
}

// ShellFilterCharacter(name, filterPrintable)
void Lib_ShellFilterCharacter(Context* vekcontext) {
  ShellState* state = StateOf(vekcontext);
  Var* flag = VekFuncVar(vekcontext, 1);
  bool printable = false;
  if (!state || !flag || !VekGetBool(vekcontext, flag, &printable)) return;
  state->filters[kCharacterFilter].filterPrintable = printable;
  RegisterFilter(vekcontext, kCharacterFilter);
}

const LibraryFunction kShellFunctions[] = {
    {"ShellFilterCommand", Lib_ShellFilterCommand, 1, 1},
    {"ShellFilterCharacter", Lib_ShellFilterCharacter, 2, 2},
    {nullptr, nullptr, 0, 0},
};

}  // namespace

void RegisterShellLibrary(Context* context, ShellState* state) {
  VekAddLibrary(context, kShellFunctions, InheritShellState, nullptr);
  // The new record heads the list; its data is the shell's state.
  context->libraries->data = state;
}

FunctionRecord* ShellFilterFunction(ShellState* state, ShellFilterSlot slot) {
  const std::string& name = state->filters[slot].name;
  if (name.empty()) return nullptr;
  return VekFindFunction(state->context, name.c_str(), false);
}
