// Contexts: the top one, the children of calls and interpretations, their
// pool, and what destroying one ends.
#include "engine/context.h"

#include <cstdlib>
#include <cstring>

#include "driver/environment.h"
#include "driver/errors.h"
#include "driver/messages.h"
#include "driver/startup.h"
#include "engine/context_pool.h"
#include "engine/program_run.h"
#include "frontend/define_table.h"
#include "frontend/function_record.h"
#include "frontend/name_resolution.h"
#include "library/library_interface.h"
#include "values/var.h"
#include "values/variable_name.h"

namespace {

// A context and the reusable locals buffer that goes with it. Calls nest,
// so a freed context is soon taken again at the same depth and its buffer
// is already the right size.
struct PooledContext {
  Context context;  // first: a Context* is its PooledContext*
  PooledContext* nextFree;
  Var** localsBuffer;
  uint32_t localsCapacity;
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
    if (!pooled) ShowFatalError(kMsg0003);
  }
  return &pooled->context;
}

void FreeContext(Context* context) {
  PooledContext* pooled = Pooled(context);
  pooled->nextFree = g_freeContexts;
  g_freeContexts = pooled;
}

Var* EnvironmentHook(Context* context, const char* name) {
  return EnvironmentVariable(
      static_cast<EnvironmentTable*>(context->environment), context, name);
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
  PooledContext* pooled = Pooled(context);
  if (pooled->localsCapacity < count) {
    free(pooled->localsBuffer);
    pooled->localsBuffer = static_cast<Var**>(malloc(sizeof(Var*) * count));
    if (!pooled->localsBuffer) ShowFatalError(kMsg0003);
    pooled->localsCapacity = count;
  }
  memset(pooled->localsBuffer, 0, sizeof(Var*) * count);
  context->locals = pooled->localsBuffer;
  return context->locals;
}

Context* NewTopContext(ConsoleWindow* window) {
  SetEnvironmentVariableHook(EnvironmentHook);
  InstallFrameVariableNameHook();
  Context* context = AllocateContext();
  *context = Context{};
  context->owns = kOwnsAll;
  context->window = window;
  context->environment = NewEnvironmentTable();
  context->defines = NewDefineTable(nullptr);
  context->globals = NewVarTable(nullptr);
  DefinePredefinedNames(context->defines, Startup().isWindowsNT);
  RegisterBuiltinLibraries(context);
  return context;
}

Context* NewChildContext(Context* parent, FunctionRecord* function,
                         EvalStack* args, uint32_t argc, uint8_t owns) {
  Context* child = AllocateContext();
  // ORDER CONTEXT: the first ten fields are the parent's; the rest not
  // named here start as zero.
  *child = Context{.defines = parent->defines,
                   .globals = parent->globals,
                   .environment = parent->environment,
                   .functions = parent->functions,
                   .libraries = parent->libraries,
                   .callbacks = parent->callbacks,
                   .currentToken = parent->currentToken,
                   .readingFile = parent->readingFile,
                   .readingLine = parent->readingLine,
                   .window = parent->window,
                   .parent = parent,
                   .owns = owns,
                   .args = args,
                   .argc = argc,
                   .function = function};
  parent->child = child;
  if (owns & kOwnsDefines) child->defines = NewDefineTable(parent->defines);
  if (owns & kOwnsGlobals) child->globals = NewVarTable(parent->globals);
  if (owns & kOwnsFunctions) child->functions = nullptr;
  if (owns & kOwnsLibraries) {
    child->libraries = nullptr;
    ReregisterLibraries(child, parent);
  }
  if (owns & kOwnsCallbacks) child->callbacks = nullptr;
  return child;
}

void ReleaseReturnValue(Context* context) {
  if (context->returnValue && context->returnMode != kReturnBorrowed) {
    ReleaseVar(context->returnValue);
  }
  context->returnValue = nullptr;
  context->returnNumberType = 0;
}

void DestroyContext(Context* context) {
  if (!context) return;
  if (context->owns) DestroyOwnedTables(context);
  ReleaseReturnValue(context);
  if (Context* parent = context->parent) {
    if (parent->child == context) parent->child = nullptr;
  } else {
    EnvironmentTable* environment =
        static_cast<EnvironmentTable*>(context->environment);
    if (environment) {
      UpdateEnvironmentStrings(environment);
      const char* file = EnvironmentString(environment, "TAVRO_ESET");
      if (file && *file) {
        std::string name = file;  // the update rewrites the strings
        WriteEnvironmentUpdate(environment, context, name.c_str());
      }
      DestroyEnvironmentTable(environment);
    }
  }
  FreeContext(context);
}
