// Name resolution: the names of a function body become parameters, locals,
// environment variables or globals when the function is first called or
// bound.
#pragma once

struct Context;
struct FunctionRecord;
struct Var;

// Finds or makes the environment variable [name]; null after an error
// (the environment text of the name could not be read).
using EnvironmentVariableHook = Var* (*)(Context* context, const char* name);

// Installs the engine's environment lookup; null restores the default,
// which finds or creates the name in the context's environment table.
void SetEnvironmentVariableHook(EnvironmentVariableHook hook);

// The environment variable [name] through the installed hook.
Var* FindEnvironmentVariable(Context* context, const char* name);

// Resolves the names of an unresolved script function (does nothing for a
// resolved one). False when an environment variable could not be made.
bool ResolveNames(FunctionRecord* function, Context* context);
