// What the statement walker and the prepared statement trees share: the
// status words and masks, the housekeeping before each statement, a loop
// body's status, case matching and storing a return value.
#pragma once

#include <cstdint>

#include "base/context.h"
#include "base/run_flags.h"
#include "engine/call.h"
#include "engine/plan/expr_plan.h"
#include "engine/stack_guard.h"
#include "platform/platform.h"

struct EvalStack;
struct Var;

// ORDER STATUS: 0 goes on with the next statement; the low byte carries the
// context's error state.
enum StatementStatus : uint16_t {
  ST_NEXT = 0x0000,
  ST_ERROR = 0x0001,
  ST_EXIT = 0x0002,
  ST_RETURN = 0x0100,
  ST_GOTO = 0x0200,
  ST_BLOCKEND = 0x0400,
  ST_DONE = 0x0800,
  ST_CONTINUE = 0x1000,
  ST_BREAK = 0x2000,
};

// Masks: 0x0800 asks for one statement, 0x1000 permits continue, 0x2000
// break. A function body runs with kMaskFunctionBody.
constexpr uint16_t kMaskSingle = 0x0800;
constexpr uint16_t kMaskContinue = 0x1000;
constexpr uint16_t kMaskBreak = 0x2000;
constexpr uint16_t kMaskFunctionBody = 0x0703;
constexpr uint16_t kMaskForIncrement = 0x0F03;

// A loop body's status: a break leaves the loop as a finished statement,
// a continue goes on with the next round. True while the loop goes on.
inline bool LoopGoesOn(uint16_t* status) {
  if (*status == ST_BREAK) {
    *status = ST_NEXT;
    return false;
  }
  if (*status == ST_CONTINUE) *status = ST_DONE;
  return *status == ST_DONE;
}

inline uint16_t SingleStatus(uint16_t mask) {
  return (mask & kMaskSingle) ? uint16_t{ST_DONE} : uint16_t{ST_NEXT};
}

inline uint16_t ErrorStatus(Context* context) { return context->state; }

// Ends the program as a break asks: "^C" on a line of its own and exit 0.
// False, for Housekeeping. Out of line: the statements that test the flag
// stay lean.
[[gnu::cold, gnu::noinline]] bool StopOnBreak(Context* context);

// Per statement: one window message and the break flag. False when the
// statement must not run (an error or exit is set). A script window
// function the message reached may have raised an error here, which the
// statement's own calls would otherwise overwrite.
// The message part of TendStatement, once the queue is due.
[[gnu::noinline]] bool PumpBeforeStatement(Context* context);

[[gnu::always_inline]] inline bool TendStatement(Context* context) {
  // The flag alone is read in line: on hosts it is never set.
  if (__builtin_expect(platform::g_messagesDue.load(std::memory_order_relaxed),
                       false) &&
      !PumpBeforeStatement(context)) {
    return false;
  }
  if (__builtin_expect(g_breakFlag.load(std::memory_order_relaxed), false)) {
    return StopOnBreak(context);
  }
#ifdef TAVRO_STATEMENT_BUDGET
  if (g_statementBudget <= 0) return StopOnBreak(context);
  g_statementBudget--;
#endif
  return true;
}

// Whether TendStatement has more to do than find nothing due: two loads,
// so that a statement may leave the call for when it has.
[[gnu::always_inline]] inline bool StatementDue() {
#ifdef TAVRO_STATEMENT_BUDGET
  return true;
#else
  return platform::g_messagesDue.load(std::memory_order_relaxed) |
         g_breakFlag.load(std::memory_order_relaxed);
#endif
}

// The walker's housekeeping before each statement: the stack check, then
// TendStatement. The prepared trees check the stack where they nest
// deeper (a function body, a compound statement), since a statement of
// a loop runs at the depth its loop was checked at.
[[gnu::always_inline]] inline bool Housekeeping(Context* context) {
  return CheckStack(context) && TendStatement(context);
}

// The value on top of [stack] becomes the return value: ST_RETURN, or the
// error status.
uint16_t ReturnValueOnStack(Context* context, EvalStack* stack);

// The prepared forms below leave the stack check that evaluating the
// expression makes to their caller.

// Compares the case value on top of [caseStack] with the switch's
// [value] into [matched]; false after raising the error an undefined case
// value gives.
bool CaseMatches(Context* context, Var* value, EvalStack* caseStack,
                 bool* matched);

// ReturnPlanned for a value that is no number.
uint16_t ReturnPlannedVar(Context* context, EvalStack* stack, PlanValue* value);

// return with a prepared value; the cursor goes past the expression.
inline uint16_t ReturnPlanned(Context* context, EvalStack* stack,
                              const ExprPlan* plan, Token** cursor) {
  Number number;
  if (plan->root->kind == PlanKind::kLocal &&
      LocalNumber(plan->root, context, &number)) {
    // A variable's number, read as evaluating it would read it.
    LeavePlan(context, plan, cursor);
  } else {
    PlanValue value;
    if (!RunPlanValue(context, plan, &value, cursor)) {
      return ErrorStatus(context);
    }
    if (!value.var) {
      // A number in place, the commonest value, goes back as it is.
      ReturnNumber(context, value.number);
      return ST_RETURN;
    }
    if (!PlanValueNumber(&value, &number)) {
      return ReturnPlannedVar(context, stack, &value);
    }
    ReleasePlanValue(&value);
  }
  // An int or float goes back as a number of its own, as a copy would.
  ReturnNumber(context, number);
  return ST_RETURN;
}
