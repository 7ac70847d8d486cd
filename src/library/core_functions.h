// Handlers of the core library's table that live outside core_library.cpp.
#pragma once

struct Context;

// BLObs (blob.cpp).
void Lib_BLObGet(Context* vekcontext);
void Lib_BLObPut(Context* vekcontext);
void Lib_BLObSize(Context* vekcontext);

// Raw memory (memory_access.cpp).
void Lib_peek(Context* vekcontext);
void Lib_poke(Context* vekcontext);
void Lib_pointer(Context* vekcontext);

// Interpretation (interpret.cpp) and waiting (suspend.cpp).
void Lib_Interpret(Context* vekcontext);
void Lib_suspend(Context* vekcontext);

// Starting commands (spawn.cpp).
void Lib_spawn(Context* vekcontext);

// File names and listings (file_names.cpp).
void Lib_Directory(Context* vekcontext);
void Lib_FullPath(Context* vekcontext);
void Lib_SplitFileName(Context* vekcontext);
