// Engine-internal pieces of contexts shared by the call and run code.
#pragma once

#include <cstdint>

struct Context;
struct Var;

// A zeroed locals array of [count] entries for the running function,
// reused from the context's pooled buffer.
Var** AcquireLocals(Context* context, uint32_t count);

// Releases the context's return value unless it is borrowed.
void ReleaseReturnValue(Context* context);

// Lets messages name the locals and parameters of running functions.
void InstallFrameVariableNameHook();
