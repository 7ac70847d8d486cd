// Printable names of variables for messages: where a Var can be reached.
#pragma once

#include <cstddef>

struct Context;
struct Var;
struct VarTable;

// Writes a name under which [var] is reachable into [buffer] (locals and
// parameters of running script functions through the frame hook, then the
// context's globals, then its environment variables; structure members
// joined with "."). A candidate that does not fit in [size] bytes with its
// terminator is passed over. False when no name is found.
bool VariableName(Var* var, Context* context, char* buffer, size_t size);

// Searches the call frames of [context] outwards for [var]; installed by
// the engine. Null: no frames are searched.
using FrameVariableNameHook = bool (*)(Var* var, Context* context, char* buffer,
                                       size_t size);
void SetFrameVariableNameHook(FrameVariableNameHook hook);

// Tries [holder] under [name]: the holder itself, then, if it is a
// structure scalar, its members recursively as "name.member". For the
// engine's frame search.
bool NameUnderHolder(Var* var, const char* name, Var* holder, char* buffer,
                     size_t size);

// Tries every entry of [table] (not its parents) the same way.
bool NameInTable(Var* var, VarTable* table, char* buffer, size_t size);
