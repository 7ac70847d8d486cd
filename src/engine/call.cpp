// Calls: finding functions, running a script function's body or a library
// handler in a child context, argument and local slots, return values.
#include "engine/call.h"

#include <cstring>

#include "base/context.h"
#include "base/errors.h"
#include "base/messages.h"
#include "engine/call_frame.h"
#include "engine/context_pool.h"
#include "engine/eval_stack.h"
#include "engine/library_records.h"
#include "engine/plan/body_plan.h"
#include "engine/program_run.h"
#include "engine/walk/statements.h"
#include "frontend/function_record.h"
#include "frontend/name_resolution.h"
#include "frontend/token.h"
#include "values/var.h"
#include "values/variable_name.h"

namespace {

bool IsGlobalCode(const FunctionRecord* function) {
  return strcmp(function->name, kGlobalCodeName) == 0;
}

// The body runs again from its top, in search mode, while a goto's label
// is still to be found.
uint16_t RunBody(Context* context, FunctionRecord* function) {
  if (BodyPlan* plan = BodyPlanFor(context, function)) {
    return call_detail::RunPreparedBody(context, plan);
  }
  EvalStack stack;
  OpenStack(&stack);
  const char* pendingGoto = nullptr;
  uint16_t status;
  for (;;) {
    Token* cursor = NextToken(function->code, context);
    status = ExecStatements(context, &cursor, &stack, kMaskFunctionBody, true,
                            &pendingGoto);
    if ((status & 0xFF) != 0 || !pendingGoto) break;
    if (status != ST_GOTO) {
      RaiseErrorIfNone(context, kMsgLabelNotFound, pendingGoto);
      status = context->state;
      break;
    }
  }
  CutStack(&stack, 0);
  return status;
}

// Searches the locals and passed parameters of running script functions,
// innermost first, for the benefit of messages.
bool FrameVariableName(Var* var, Context* context, char* buffer, size_t size) {
  for (Context* frame = context; frame; frame = frame->parent) {
    FunctionRecord* function = frame->function;
    if (!function || function->kind != kScriptFunction || !function->names ||
        IsGlobalCode(function)) {
      continue;
    }
    int32_t passed = function->parameterCount;
    if (static_cast<int32_t>(frame->argc) < passed) passed = frame->argc;
    for (int32_t p = passed - 1; p >= 0; p--) {
      const char* name = function->names[function->parameterCount - 1 - p];
      // An int argument without a Var holds nothing that could be [var].
      Var* holder = MadeArgumentVar(frame->args, p);
      if (holder && NameUnderHolder(var, name, holder, buffer, size)) {
        return true;
      }
    }
    if (!frame->locals) continue;
    for (int32_t i = function->parameterCount; i < function->namesCount; i++) {
      Var* holder = frame->locals[i - function->parameterCount];
      if (holder &&
          NameUnderHolder(var, function->names[i], holder, buffer, size)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

void InstallFrameVariableNameHook() {
  SetFrameVariableNameHook(FrameVariableName);
}

Context* FunctionListOwner(Context* context) {
  if (context->functionOwner) return context->functionOwner;
  return ListOwner(context, kOwnsFunctions);
}

FunctionRecord* FindFunction(Context* context, const char* name,
                             bool complain) {
  // A context that shares its list holds only a copy of the list's head,
  // which goes stale as records are added: the owner's head is the list.
  Context* owner = FunctionListOwner(context);
  if (FunctionRecord* listed = FindListedFunction(owner, name)) return listed;
  void* data = nullptr;
  if (const LibraryFunction* row = FindLibraryFunction(context, name, &data)) {
    FunctionRecord* record = NewLibraryFunction(row->name, row, data);
    AddFunction(owner, record);
    return record;
  }
  if (complain) RaiseErrorIfNone(context, kMsgFunctionNotFound, name);
  return nullptr;
}

namespace call_detail {

uint32_t g_callDepth = 0;

// Each argument carries one more name during the call, so that it is
// addressable inside. A count already at its limit (a variable passed on
// through very deep recursion) is left alone rather than overflow into
// the element bit; the mark says which ones to give back. Not used when the
// caller names the arguments itself (and may push ints without a Var).
void AddArgumentNames(EvalStack* args, uint32_t argc) {
  for (uint32_t k = 0; k < argc; k++) {
    StackSlot* slot = StackItemFromBottom(args, k);
    Var* var = reinterpret_cast<Var*>(slot->operand);
    if ((var->flags & kVarNameCount) == kVarNameCount) continue;
    var->flags++;
    slot->kind |= kStackNamedForCall;
  }
}

void RemoveArgumentNames(EvalStack* args, uint32_t argc) {
  for (uint32_t k = 0; k < argc; k++) {
    StackSlot* slot = StackItemFromBottom(args, k);
    if (!(slot->kind & kStackNamedForCall)) continue;
    slot->kind &= static_cast<uint8_t>(~kStackNamedForCall);
    reinterpret_cast<Var*>(slot->operand)->flags--;
  }
}

void ReleaseAllLocals(Context* context, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    if (context->locals[i]) ReleaseVar(context->locals[i]);
  }
  ReleaseLocals(context, count);
}

void RunScriptFunctionSlowly(Context* context, FunctionRecord* function) {
  if (!function->resolved && !ResolveNames(function, context)) {
    RaiseError(context, 0);
    return;
  }
  RunWithLocals(context, function,
                [context, function] { return RunBody(context, function); });
}

}  // namespace call_detail

bool CallBuiltin(FunctionRecord* function, Context* context, EvalStack* args,
                 uint32_t argc, Number* number, uint8_t wanted, bool named) {
  const LibraryFunction* row = function->libraryFunction;
  if (argc < row->minArgs ||
      (row->maxArgs != -1 && argc > static_cast<uint32_t>(row->maxArgs))) {
    RaiseErrorIfNone(context, kMsgParameterCount, static_cast<int>(argc),
                     function->name);
    return false;
  }
  return InCallFrame(function, context, args, argc, number, wanted, named,
                     [row, function](Context* frame) {
                       frame->libraryData = function->libraryData;
                       row->handler(frame);
                     });
}

bool CallScript(FunctionRecord* function, Context* context, EvalStack* args,
                uint32_t argc, Number* number, uint8_t wanted, bool named) {
  return CallScriptInPlace(function, context, args, argc, number, wanted,
                           named);
}

bool CallFunction(FunctionRecord* function, Context* context, EvalStack* args,
                  uint32_t argc, Number* number, bool drop, bool named) {
  const uint8_t wanted = drop ? kWantNothing : number ? kWantNumber : kWantVar;
  return function->kind == kScriptFunction
             ? CallScript(function, context, args, argc, number, wanted, named)
             : CallBuiltin(function, context, args, argc, number, wanted,
                           named);
}

Var* MissingArgument(Context* context, uint32_t k) {
  const char* name = context->function ? context->function->name : "";
  RaiseError(context, kMsgParameterNotPassed, static_cast<int>(k + 1), name);
  return nullptr;
}

Var* NewLocal(Context* context, int32_t slot) {
  Var*& entry = context->locals[slot];
  entry = NewVar();
  InitVar(entry, kTypeUnknown, 0);
  entry->flags = 1;
  return entry;
}

void SetReturn(Context* context, Var* var, int mode) {
  ReleaseReturnValue(context);
  if (context->returnWanted == kWantNothing) {
    // The caller drops the value: no copy is made, an owned one goes now.
    if (mode == kReturnOwned) ReleaseVar(var);
    return;
  }
  if (mode == kReturnCopy) {
    var = ReturnedCopy(context, var);
    if (!var) return;
  }
  context->returnValue = var;
  context->returnMode = static_cast<uint8_t>(mode);
}

Var* ReturnedCopy(Context* context, Var* var) {
  if (Var* number = CopyNumberTemp(var)) return number;
  Var* copy = NewVar();
  if (!Assign(copy, context, var)) {
    ReleaseVar(copy);
    return nullptr;
  }
  return copy;
}

void ReturnNumberSlowly(Context* context, const Number& n) {
  if (context->returnWanted == kWantVar) {
    SetReturn(context, NewNumberTemp(n), kReturnOwned);
    return;
  }
  ReleaseReturnValue(context);
  if (context->returnWanted == kWantNumber) ReturnNumber(context, n);
}

void RequestExit(Context* context, int32_t code) {
  if (context->state != kStateNone) return;
  context->state = kStateExit;
  context->exitCode = code;
}

Var* VariablesOf(FunctionRecord* function, Context* context, uint32_t i,
                 const char** name) {
  uint32_t parameters = static_cast<uint32_t>(function->parameterCount);
  uint32_t passed = context->argc < parameters ? context->argc : parameters;
  if (i < passed) {
    uint32_t p = passed - 1 - i;  // from the last passed back to the first
    *name = function->names[parameters - 1 - p];
    return ArgumentVar(context->args, p);
  }
  uint32_t local = i - passed;
  if (static_cast<int32_t>(parameters + local) >= function->namesCount) {
    return nullptr;
  }
  *name = function->names[parameters + local];
  return LocalSlot(context, static_cast<int32_t>(local));
}
