// Engine-internal pieces of contexts shared by the call and run code.
#pragma once

#include <cstdint>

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
// tables: what it takes over from [parent] and what starts afresh. Inline,
// field by field: the caller's frame holds a call's context, and its own
// initialisers then fold into these stores instead of clearing it first on
// every call.
inline void StartCallContext(Context* child, Context* parent,
                             FunctionRecord* function, EvalStack* args,
                             uint32_t argc) {
  // ORDER CONTEXT: the first ten fields are the parent's.
  child->defines = parent->defines;
  child->globals = parent->globals;
  child->environment = parent->environment;
  child->functions = parent->functions;
  child->libraries = parent->libraries;
  child->callbacks = parent->callbacks;
  child->currentToken = parent->currentToken;
  child->readingFile = parent->readingFile;
  child->readingLine = parent->readingLine;
  child->window = parent->window;
  child->parent = parent;
  child->child = nullptr;
  child->owns = 0;
  child->functionOwner = parent->functionOwner
                             ? parent->functionOwner
                             : ListOwner(parent, kOwnsFunctions);
  child->returnMode = 0;
  child->args = args;
  child->argc = argc;
  child->function = function;
  child->returnValue = nullptr;
  child->locals = nullptr;
  child->state = kStateNone;
  child->exitCode = 0;
  child->libraryData = nullptr;
  child->returnWanted = kWantVar;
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
