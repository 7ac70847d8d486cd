// The program's top context as the driver builds it: the bare context of
// the engine with the environment table, the predefined names and the
// built-in libraries.
#pragma once

struct Context;
struct ConsoleWindow;

Context* NewProgramContext(ConsoleWindow* window);

// Destroys the context and then its environment table, after writing the
// environment update file (TAVRO_ESET) when one is named.
void DestroyProgramContext(Context* top);

// Registers the built-in libraries, in their fixed order, into a new top
// context (after its define table and global table exist).
void RegisterBuiltinLibraries(Context* top);
