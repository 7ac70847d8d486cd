// The frame of a call, shared by calls of script functions and of library
// functions: kept in a header so that the plan runner's call node can set
// it up in its own machine frame rather than through one more routine.
#pragma once

#include <cstdint>

#include "base/context.h"
#include "engine/call.h"
#include "engine/context_pool.h"
#include "engine/eval_stack.h"
#include "engine/plan/body_plan.h"
#include "frontend/function_record.h"
#include "values/number.h"

namespace call_detail {

// Calls now running; when the outermost returns, cached temporaries go.
extern uint32_t g_callDepth;

// Gives each argument one more name for the call, and takes it back: for
// callers that do not name the arguments themselves.
void AddArgumentNames(EvalStack* args, uint32_t argc);
void RemoveArgumentNames(EvalStack* args, uint32_t argc);

// Runs the body of the script [function] in its call's [context]: any
// body, its names resolved first when they are not yet.
void RunScriptFunctionSlowly(Context* context, FunctionRecord* function);

// The locals of a call that has them, released at its end.
void ReleaseAllLocals(Context* context, uint32_t count);

// Runs [body] with the locals of the script [function] made for the call
// in [context], whose state becomes what [body] returns.
template <class Body>
[[gnu::always_inline]] inline void RunWithLocals(Context* context,
                                                 FunctionRecord* function,
                                                 Body body) {
  int32_t localCount = function->namesCount - function->parameterCount;
  if (localCount > 0) AcquireLocals(context, static_cast<uint32_t>(localCount));
  uint16_t status = body();
  if (localCount > 0)
    ReleaseAllLocals(context, static_cast<uint32_t>(localCount));
  context->state = status;
}

// A prepared body run on a statement stack of its own.
[[gnu::always_inline]] inline uint16_t RunPreparedBody(Context* context,
                                                       BodyPlan* plan) {
  EvalStack stack;
  OpenStack(&stack);
  uint16_t status = RunBodyPlan(context, plan, &stack);
  CutStack(&stack, 0);
  return status;
}

// RunScriptFunctionSlowly in the caller's machine frame for the common
// case, a resolved function whose body is prepared.
[[gnu::always_inline]] inline void RunScriptFunction(Context* context,
                                                     FunctionRecord* function) {
  BodyPlan* plan = function->bodyPlan;
  if (!function->resolved || !plan || !plan->body) {
    RunScriptFunctionSlowly(context, function);
    return;
  }
  RunWithLocals(context, function,
                [context, plan] { return RunPreparedBody(context, plan); });
}

// The callee's end state becomes [context]'s; true when it gave a value,
// then in [*number] or pushed onto [args].
inline bool TakeResult(Context* child, Context* context, EvalStack* args,
                       Number* number) {
  uint16_t state = child->state & 3;
  if (state == kStateExit) RequestExit(context, child->exitCode);
  context->state = state;
  if (child->returnNumberType) {
    *number = child->returnNumberType == kTypeFloat
                  ? FloatNumber(child->returnFloat)
                  : IntNumber(child->returnInt);
    return true;
  }
  Var* value = child->returnValue;
  if (!value) return false;
  if (number) number->type = 0;
  PushVar(
      args, value,
      child->returnMode == kReturnBorrowed ? kStackOwnedItem : kStackOwnedVar);
  child->returnValue = nullptr;
  return true;
}

}  // namespace call_detail

// A call's own context around [run]: the depth, the arguments' names when
// the call site did not give them, the result taken back to the caller.
template <class Run>
[[gnu::always_inline]] inline bool InCallFrame(FunctionRecord* function,
                                               Context* context,
                                               EvalStack* args, uint32_t argc,
                                               Number* number, uint8_t wanted,
                                               bool named, Run run) {
  using namespace call_detail;
  g_callDepth++;
  // Storage that StartCallContext fills field by field: the initialisers
  // of a declared Context would store every field once more first.
  alignas(Context) unsigned char storage[sizeof(Context)];
  Context* frame = reinterpret_cast<Context*>(storage);
  StartCallContext(frame, context, function, args, argc, wanted);
  if (!named) AddArgumentNames(args, argc);
  run(frame);
  if (!named) RemoveArgumentNames(args, argc);
  bool produced = TakeResult(frame, context, args, number);
  EndCallContext(frame);
  if (--g_callDepth == 0) FlushTemps();
  return produced;
}

// CallScript in the caller's own machine frame.
[[gnu::always_inline]] inline bool CallScriptInPlace(
    FunctionRecord* function, Context* context, EvalStack* args, uint32_t argc,
    Number* number, uint8_t wanted, bool named) {
  return InCallFrame(function, context, args, argc, number, wanted, named,
                     [function](Context* frame) {
                       call_detail::RunScriptFunction(frame, function);
                     });
}
