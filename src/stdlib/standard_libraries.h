// Registration of the standard libraries of this folder other than standard
// input and output; each defines its constants first, then adds its table.
#pragma once

struct Context;

void RegisterCharacterClassLibrary(Context* vekcontext);
void RegisterMathLibrary(Context* vekcontext);
void RegisterDiagnosticsLibrary(Context* vekcontext);
void RegisterVariableArgumentsLibrary(Context* vekcontext);
void RegisterUtilitiesLibrary(Context* vekcontext);
void RegisterStringsLibrary(Context* vekcontext);
void RegisterTimeLibrary(Context* vekcontext);
