// The expression evaluator: precedence climbing over the token list, in
// execute or skip mode.
#pragma once

#include <cstdint>

#include "engine/expr_tokens.h"
#include "engine/plan/expr_plan.h"

struct Context;
struct EvalStack;
struct ExprPlan;
struct Token;
struct Var;

// Evaluates one expression from [cursor] and pushes its value onto [stack].
// [end]: a token at which no expression may start (or null). [valued] is
// set when a value was pushed. [exec] false walks the expression in skip
// mode. [eatSemicolon] consumes a ";" after it (an empty expression is then
// accepted); [allowComma] accepts the comma operator. The cursor is left on
// the first token not consumed. False after an error or when nothing could
// be evaluated.
bool EvalExpr(Context* context, EvalStack* stack, Token** cursor, Token* end,
              bool* valued, bool exec, bool eatSemicolon, bool allowComma);

// The truth of the condition of if, while, do and for; false in skip mode
// and on failure (the context's state tells the two apart).
bool EvalCondition(Context* context, EvalStack* stack, Token** cursor,
                   bool exec);

// Raises 1503 unless an error is pending: a condition without a value.
void RaiseConditionError(Context* context);

// EvalCondition's reading with the condition's plan at hand, after the
// stack check: [close] is the ")" of a condition that is a parenthesized
// expression alone, whose inside the plan is (null: the plan is the whole
// condition), and [landing] its LandingToken. The cursor, when wanted,
// goes past the condition; the truth is false after an error.
inline bool PlannedConditionTruth(Context* context, const ExprPlan* plan,
                                  Token* close, Token* landing,
                                  Token** cursor) {
  PlanValue value;
  bool truth = false;
  Token* after = nullptr;
  bool ok = RunPlanTruth(context, plan, &value, &after);
  if (ok && close) {
    // The step over ")", as NextToken takes it.
    if (cursor) after = const_cast<Token*>(expr_tokens::PeekNext(close));
    if (landing) context->currentToken = landing;
  }
  if (cursor) *cursor = after;
  if (!ok) {
    RaiseConditionError(context);
  } else if (!PlanValueTruth(context, &value, &truth)) {
    truth = false;
  }
  return truth;
}

// Calls the function of [callToken] with its arguments; [produced] tells
// whether a value was pushed onto [stack]. False after an error.
bool EvalCall(Context* context, EvalStack* stack, Token* callToken,
              bool* produced);

// Rewrites a call token that still names its function to hold the
// function record, so that later calls skip the lookup; false after 1403.
bool ResolveCallToken(Context* context, Token* callToken);

// Whether the argument [arg], held as [kind], is passed as a copy: a named
// variable, parameter, member or element is passed itself, a temporary
// nobody else sees is handed over, the rest is copied ([forced]: "=" before
// the argument turns this around).
inline bool ArgumentNeedsCopy(const Var* arg, uint8_t kind, bool forced) {
  bool owned = kind == kStackOwnedVar;
  return forced ? IsAddressable(arg) || !owned || arg->isLiteral
                : !IsAddressable(arg) && (!owned || arg->isLiteral);
}

// Replaces the argument on top of [args] by its copy; a string literal's
// comes from LiteralCopy. False after an error.
bool CopyArgument(Context* context, EvalStack* args);

// Makes the argument on top of [args] what the callee receives (see
// ArgumentNeedsCopy). False after an error.
inline bool PrepareArgument(Context* context, EvalStack* args, bool forced) {
  return !ArgumentNeedsCopy(StackVar(args, 1), StackItem(args, 1)->kind,
                            forced) ||
         CopyArgument(context, args);
}

// Replaces the array on top of [stack] by its element at the index between
// [bracketToken] and its "]".
bool EvalIndex(Context* context, EvalStack* stack, Token* bracketToken);

// The array of an "= { ... }" initialiser, owned by the caller; null after
// an error.
Var* EvalInitializer(Context* context, Token* braceToken, uint8_t type,
                     int dims);
