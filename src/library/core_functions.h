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
