// The program run: load code into a child context, give it _argc and
// _argv, run its global code and then main, and turn the outcome into a
// result.
#include "engine/program_run.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/run_flags.h"
#include "base/startup_facts.h"
#include "base/text.h"
#include "console/console.h"
#include "engine/call.h"
#include "engine/eval_stack.h"
#include "engine/program_source.h"
#include "frontend/function_record.h"
#include "frontend/tokenizer.h"
#include "values/array_span.h"
#include "values/var.h"

namespace {

// Puts the visible names of the caller's function in front of the child's
// globals, so that the code reads and writes them as if they were globals.
VarTable* AddCallerAliases(Context* child, Context* caller) {
  VarTable* aliases = NewVarTable(child->globals);
  const char* name = nullptr;
  for (uint32_t i = 0;
       Var* var = VariablesOf(caller->function, caller, i, &name); i++) {
    AddAlias(aliases, name, var);
  }
  child->globals = aliases;
  return aliases;
}

// Takes the alias table out again. Globals the code created in it move to
// the table below, where tokens and later lookups still expect them.
void RemoveCallerAliases(Context* child, VarTable* aliases) {
  VarTable* below = aliases->parent;
  child->globals = below;
  MoveOwnedEntries(aliases, below);
  DestroyVarTable(aliases);
}

void WriteString(Var* row, const std::string& text) {
  WriteBytes(row, text.c_str(), static_cast<uint32_t>(text.size()) + 1, 0);
}

// _argc and _argv: argument i as _argv[i], the program's path as _argv[-1].
void MakeProgramArguments(Context* child, const std::vector<std::string>& args,
                          bool boundRun, Var** argc, Var** argv) {
  if (boundRun) {
    *argc = FindVar(child->globals, "_argc");
    *argv = FindVar(child->globals, "_argv");
  }
  // Bound code refers to the variables its loading made, so those are
  // filled rather than replaced.
  if (!*argc) *argc = CreateVar(child->globals, "_argc");
  NewIntVar(*argc, static_cast<int32_t>(args.size()));
  (*argc)->flags = 1;
  if (!*argv) *argv = CreateVar(child->globals, "_argv");
  SetTypeAndDims(*argv, child, kTypeByte, 2);
  MarkString((*argv)->data);
  Var row{};
  for (size_t i = 0; i <= args.size(); i++) {
    int32_t index = i < args.size() ? static_cast<int32_t>(i) : -1;
    ElementOf(&row, *argv, true, index);
    WriteString(&row, i < args.size() ? args[i] : ProgramPath());
  }
  ClearVar(&row);
}

// The outcome of one call made by the run: false after an error. The value
// the call returned is freed outright: as a temporary it would be kept for
// reuse, and no evaluation follows the run to free it.
bool TakeOutcome(Context* child, EvalStack* stack, bool produced, int* result) {
  if (produced) {
    StackKind kind;
    Var* value = TakeTop(stack, &kind);
    if (child->state == kStateNone) *result = GetInt(value);
    if (kind == kStackOwnedVar) ReleaseVar(value);
  }
  CutStack(stack, 0);
  if (child->state == kStateError) {
    *result = 255;
    return false;
  }
  if (child->state == kStateExit) *result = child->exitCode;
  return true;
}

// Code loaded into tables that running code already uses is read into an
// empty list and then put in front of the old one: a function it redefines
// stays alive behind the new definition, for the frames still running it
// and the call tokens bound to it, until the list goes with its context.
FunctionListEntry* BeginLoad(Context* child, Context* listOwner) {
  FunctionListEntry* earlier = listOwner->functions;
  child->functions = listOwner == child ? earlier : nullptr;
  return earlier;
}

void EndLoad(Context* child, Context* listOwner, FunctionListEntry* earlier) {
  if (listOwner != child) {
    FunctionListEntry** tail = &child->functions;
    while (*tail) tail = &(*tail)->next;
    *tail = earlier;
  }
  listOwner->functions = child->functions;
}

}  // namespace

bool RunProgram(Context* context, ProgramSource source, bool callMain, int mode,
                Context* callerContext, const ProgramHooks& hooks,
                int* result) {
  *result = 0;
  VarTable* ownGlobals = nullptr;
  if (mode & kRunFreshGlobals) {
    ownGlobals = context->globals;
    context->globals = NewVarTable(nullptr);
  }
  Context* child =
      NewChildContext(context, nullptr, nullptr, 0, callMain ? kOwnsAll : 0);
  VarTable* aliases = nullptr;
  // Bind: a bound function keeps no names, so there are none to alias.
  if (callerContext && callerContext->function &&
      callerContext->function->names &&
      strcmp(callerContext->function->name, kGlobalCodeName) != 0) {
    aliases = AddCallerAliases(child, callerContext);
  }
  FunctionRecord* notedMain =
      callMain ? FindFunction(child, "main", false) : nullptr;
  // Code loaded into the caller's tables goes into the list's owner.
  Context* listOwner = FunctionListOwner(child);
  FunctionListEntry* earlier = BeginLoad(child, listOwner);
  FunctionRecord* previousGlobal =
      FindListedFunction(listOwner, kGlobalCodeName);
  bool titled = source.isFile && context->window;
  bool ok = true;
  std::string opened;
  if (titled) ConsoleBeginTitle(context->window, source.text.c_str());
  bool loaded = hooks.load ? hooks.load(child, &opened)
                           : LoadSource(child, source.text.c_str(),
                                        source.isFile, &opened);
  if (!loaded) {
    *result = 255;
    ok = false;
  } else if (source.isFile && !opened.empty()) {
    source.arguments[0] = opened;
  }
  EndLoad(child, listOwner, earlier);
  FunctionRecord* global = FindListedFunction(listOwner, kGlobalCodeName);
  if (global == previousGlobal) global = nullptr;
  if (ok && hooks.takeCode) {
    ok = hooks.takeCode(child);
    *result = ok ? 0 : 255;
  } else if (ok && global) {
    EvalStack stack;
    OpenStack(&stack);
    Var* argc = nullptr;
    Var* argv = nullptr;
    if (callMain)
      MakeProgramArguments(child, source.arguments, hooks.boundCode, &argc,
                           &argv);
    bool produced = CallFunction(global, child, &stack, 0);
    ok = TakeOutcome(child, &stack, produced, result);
    if (ok && callMain && child->state == kStateNone) {
      FunctionRecord* main = FindFunction(child, "main", false);
      if (main && main != notedMain) {
        PushVar(&stack, argc, kStackOwnedItem);
        PushVar(&stack, argv, kStackOwnedItem);
        produced = CallFunction(main, child, &stack, 2);
        ok = TakeOutcome(child, &stack, produced, result);
      }
    }
    CutStack(&stack, 0);
  }
  if (global) RemoveFunction(listOwner, global);
  if (titled) ConsoleEndTitle(context->window);
  if (aliases) RemoveCallerAliases(child, aliases);
  DestroyContext(child);
  if (ownGlobals) {
    DestroyVarTable(context->globals);
    context->globals = ownGlobals;
  }
  if (g_quitFlag.load(std::memory_order_relaxed)) RequestExit(context, 255);
  return ok;
}

bool RunCode(Context* context, const char* sourceText, bool callMain, int mode,
             Context* callerContext, int* result) {
  return RunProgram(context, PrepareSource(sourceText, mode, false), callMain,
                    mode, callerContext, ProgramHooks{}, result);
}
