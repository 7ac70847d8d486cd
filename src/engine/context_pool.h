// Engine-internal pieces of contexts shared by the call and run code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/context.h"

struct EvalStack;
struct FunctionRecord;
struct Var;

// A zeroed locals array of [count] entries for the running function, from
// the locals stack; ReleaseLocals gives the latest one back.
Var** AcquireLocals(Context* context, uint32_t count);
void ReleaseLocals(Context* context, uint32_t count);

// Releases the context's return value unless it is borrowed.
void ReleaseReturnValue(Context* context);

// A call's context, made in place, for a child that owns none of its
// tables: what it takes over from [parent] and what starts afresh, the
// caller wanting its value as [wanted]. Inline, field by field: the
// caller's frame holds a call's context, and its own initialisers then
// fold into these stores instead of clearing it first on every call.
inline void StartCallContext(Context* child, Context* parent,
                             FunctionRecord* function, EvalStack* args,
                             uint32_t argc, uint8_t wanted = kWantVar) {
  // ORDER CONTEXT: the fields up to [parent] are the parent's: its tables
  // copied as one block, the rest one by one, since the caller has just
  // set its current token and a wide read of a field just written waits
  // for the write.
  static_assert(std::is_trivially_copyable_v<Context>);
  std::memcpy(static_cast<void*>(child), parent,
              offsetof(Context, currentToken));
  child->currentToken = parent->currentToken;
  child->readingFile = parent->readingFile;
  child->readingLine = parent->readingLine;
  child->window = parent->window;
  child->parent = parent;
  child->child = nullptr;
  child->functionOwner = parent->functionOwner
                             ? parent->functionOwner
                             : ListOwner(parent, kOwnsFunctions);
  child->args = args;
  child->function = function;
  child->returnValue = nullptr;
  child->locals = nullptr;
  child->libraryData = nullptr;
  child->argc = argc;
  child->exitCode = 0;
  child->state = kStateNone;
  child->owns = 0;
  child->returnMode = 0;
  child->returnWanted = wanted;
  child->returnNumberType = 0;
  parent->child = child;
}

// Its end: what DestroyContext does for a child it allocated.
inline void EndCallContext(Context* context) {
  if (context->returnValue) ReleaseReturnValue(context);
  Context* parent = context->parent;
  if (parent->child == context) parent->child = nullptr;
}

// Lets messages name the locals and parameters of running functions.
void InstallFrameVariableNameHook();
