// Contexts: the top one, the children of calls and interpretations, their
// pool, and what destroying one ends.
#include "base/context.h"

#include <cstdlib>
#include <cstring>

#include "base/errors.h"
#include "base/messages.h"
#include "engine/call.h"
#include "engine/context_pool.h"
#include "engine/library_records.h"
#include "engine/program_run.h"
#include "frontend/define_table.h"
#include "frontend/function_record.h"
#include "frontend/name_resolution.h"
#include "values/var.h"
#include "values/variable_name.h"

namespace {

// Contexts of interpretations are pooled; a call's context lives in the
// caller's machine frame.
struct PooledContext {
  Context context;  // first: a Context* is its PooledContext*
  PooledContext* nextFree;
};

PooledContext* g_freeContexts = nullptr;

PooledContext* Pooled(Context* context) {
  return reinterpret_cast<PooledContext*>(context);
}

// A context from the pool; its fields are left for the caller to set.
Context* AllocateContext() {
  PooledContext* pooled = g_freeContexts;
  if (pooled) {
    g_freeContexts = pooled->nextFree;
  } else {
    pooled = static_cast<PooledContext*>(calloc(1, sizeof(PooledContext)));
    if (!pooled) ShowFatalError(kMsgOutOfMemory);
  }
  return &pooled->context;
}

void FreeContext(Context* context) {
  PooledContext* pooled = Pooled(context);
  pooled->nextFree = g_freeContexts;
  g_freeContexts = pooled;
}

// The locals of running script functions: one stack of slots in chunks
// that never move, since a context points into them. Calls nest, so slots
// are given back in the order they were taken.
struct LocalsChunk {
  LocalsChunk* below;
  LocalsChunk* above;  // kept for reuse once it was needed
  uint32_t capacity;
  uint32_t used;
  Var* slots[1];
};

LocalsChunk* g_locals = nullptr;

LocalsChunk* NewLocalsChunk(LocalsChunk* below, uint32_t capacity) {
  size_t size = sizeof(LocalsChunk) + sizeof(Var*) * (capacity - 1);
  LocalsChunk* chunk = static_cast<LocalsChunk*>(malloc(size));
  if (!chunk) ShowFatalError(kMsgOutOfMemory);
  chunk->below = below;
  chunk->above = nullptr;
  chunk->capacity = capacity;
  chunk->used = 0;
  return chunk;
}

void DestroyOwnedTables(Context* context) {
  // Callbacks and library terms run with a clean state, so that they can
  // still call functions after an error.
  uint16_t state = context->state;
  context->state = kStateNone;
  if (context->owns & kOwnsCallbacks) RunTerminationCallbacks(context);
  if (context->owns & kOwnsLibraries) TerminateLibraries(context);
  context->state = state;
  if (context->owns & kOwnsFunctions) {
    FreeFunctionList(context->functions);
    context->functions = nullptr;
  }
  if (context->owns & kOwnsGlobals) DestroyVarTable(context->globals);
  if (context->owns & kOwnsDefines) DestroyDefineTable(context->defines);
}

}  // namespace

Var** AcquireLocals(Context* context, uint32_t count) {
  constexpr uint32_t kChunkSlots = 4096;
  LocalsChunk* chunk = g_locals;
  if (!chunk) chunk = g_locals = NewLocalsChunk(nullptr, kChunkSlots);
  if (chunk->capacity - chunk->used < count) {
    LocalsChunk* above = chunk->above;
    if (above && above->capacity < count) {
      free(above);
      above = nullptr;
    }
    if (!above) {
      above = NewLocalsChunk(chunk, count > kChunkSlots ? count : kChunkSlots);
      chunk->above = above;
    }
    chunk = g_locals = above;
  }
  Var** locals = chunk->slots + chunk->used;
  chunk->used += count;
  memset(locals, 0, sizeof(Var*) * count);
  context->locals = locals;
  return locals;
}

void ReleaseLocals(Context* context, uint32_t count) {
  LocalsChunk* chunk = g_locals;
  chunk->used -= count;
  if (chunk->used == 0 && chunk->below) g_locals = chunk->below;
  context->locals = nullptr;
}

Context* NewTopContext(ConsoleWindow* window) {
  InstallFrameVariableNameHook();
  Context* context = AllocateContext();
  *context = Context{};
  context->owns = kOwnsAll;
  context->functionOwner = context;
  context->window = window;
  context->defines = NewDefineTable(nullptr);
  context->globals = NewVarTable(nullptr);
  return context;
}

namespace {

// A child context with the tables it owns made afresh.
void StartChildContext(Context* child, Context* parent,
                       FunctionRecord* function, EvalStack* args, uint32_t argc,
                       uint8_t owns) {
  StartCallContext(child, parent, function, args, argc);
  child->owns = owns;
  if (owns & kOwnsFunctions) child->functionOwner = child;
  if (owns & kOwnsDefines) child->defines = NewDefineTable(parent->defines);
  if (owns & kOwnsGlobals) child->globals = NewVarTable(parent->globals);
  if (owns & kOwnsFunctions) child->functions = nullptr;
  if (owns & kOwnsLibraries) {
    child->libraries = nullptr;
    ReregisterLibraries(child, parent);
  }
  if (owns & kOwnsCallbacks) child->callbacks = nullptr;
}

void EndChildContext(Context* context) {
  if (context->owns) DestroyOwnedTables(context);
  ReleaseReturnValue(context);
  Context* parent = context->parent;
  if (parent->child == context) parent->child = nullptr;
}

}  // namespace

Context* NewChildContext(Context* parent, FunctionRecord* function,
                         EvalStack* args, uint32_t argc, uint8_t owns) {
  Context* child = AllocateContext();
  StartChildContext(child, parent, function, args, argc, owns);
  return child;
}

void ReleaseReturnValue(Context* context) {
  if (context->returnValue && context->returnMode != kReturnBorrowed) {
    ReleaseVar(context->returnValue);
  }
  context->returnValue = nullptr;
  context->returnNumberType = 0;
}

void DestroyContextTables(Context* top) {
  if (top->owns) DestroyOwnedTables(top);
  top->owns = 0;
  ReleaseReturnValue(top);
}

void DestroyContext(Context* context) {
  if (!context) return;
  if (context->parent) {
    EndChildContext(context);
    FreeContext(context);
    return;
  }
  DestroyContextTables(context);
  FreeContext(context);
}
