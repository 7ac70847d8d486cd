// Engine-internal pieces of contexts shared by the call and run code.
#pragma once

#include <cstdint>

struct Context;
struct EvalStack;
struct FunctionRecord;
struct Var;

// A zeroed locals array of [count] entries for the running function, from
// the locals stack; ReleaseLocals gives the latest one back.
Var** AcquireLocals(Context* context, uint32_t count);
void ReleaseLocals(Context* context, uint32_t count);

// A call's context, made in place (the caller's frame holds it), and its
// end: what NewChildContext and DestroyContext do for one they allocate.
void StartChildContext(Context* child, Context* parent,
                       FunctionRecord* function, EvalStack* args, uint32_t argc,
                       uint8_t owns);
void EndChildContext(Context* context);

// Releases the context's return value unless it is borrowed.
void ReleaseReturnValue(Context* context);

// Lets messages name the locals and parameters of running functions.
void InstallFrameVariableNameHook();
