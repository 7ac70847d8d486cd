// The dynamic-link library: DynamicLink, which calls an exported procedure
// of any module, and its calling-convention constants.
#pragma once

struct Context;

void RegisterDynamicLinkLibrary(Context* vekcontext);
