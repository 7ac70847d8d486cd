// The core library: data inspection and conversion, spans, structure
// members by name, calls by name, and the predefined constants.
#pragma once

struct Context;

// Defines the core constants, then registers the core table.
void RegisterCoreLibrary(Context* vekcontext);
