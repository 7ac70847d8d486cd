// The expression evaluator. An operator's binding level is the high byte of
// its token code; an evaluation absorbs operators that bind more strongly
// than the one waiting below it on the stack, so levels associate to the
// left and "=" after "=" to the right.
#include "engine/walk/eval_expr.h"

#include "base/context.h"
#include "base/errors.h"
#include "base/messages.h"
#include "engine/access_rules.h"
#include "engine/call.h"
#include "engine/eval_stack.h"
#include "engine/expr_tokens.h"
#include "engine/literal_copies.h"
#include "engine/plan/expr_plan.h"
#include "engine/stack_guard.h"
#include "frontend/function_record.h"
#include "frontend/token.h"
#include "values/array_span.h"
#include "values/operators.h"
#include "values/structure.h"
#include "values/var.h"

using namespace expr_tokens;

namespace {

inline FunctionRecord* TokenFunction(const Token* t) {
  return reinterpret_cast<FunctionRecord*>(t->data);
}

const char* TextAt(const Token* t) {
  return TokenText(t ? t->code : static_cast<uint16_t>(kTokPlaceholder));
}

// Pushes the variable or constant [t] as evaluating it would; false after
// 1404 (a parameter that was not passed).
bool PushVariableOrConstant(Context* context, EvalStack* stack,
                            const Token* t) {
  if (t->code == kTokConstant) {
    PushVar(stack, TokenVar(t), kStackBorrowed);
    return true;
  }
  Var* var = LocalSlot(context, static_cast<int32_t>(t->data));
  if (!var) return false;
  PushVar(stack, var, kStackOwnedItem);
  return true;
}

// Replaces the binary operator item and its operands (the three top items)
// by the result; an assignment leaves its left operand as the value.
bool ApplyBinary(Context* context, EvalStack* stack, uint16_t code) {
  Var* right = StackVar(stack, 1);
  Var* left = StackCount(stack) >= 3 && StackIsValue(stack, 3)
                  ? StackVar(stack, 3)
                  : nullptr;
  if (IsAssignmentOperator(code)) {
    if (!ApplyOperator(context, code, left, right, nullptr)) return false;
    RemoveItems(stack, 2, 1);
    return true;
  }
  Var* result = NewTemp();
  if (!ApplyOperator(context, code, left, right, result)) {
    ReleaseTemp(result);
    return false;
  }
  RemoveItems(stack, 3, 1);
  PushVar(stack, result, kStackOwnedVar);
  return true;
}

// Replaces the top [n] items by the shared placeholder of skip mode.
void SkipResult(EvalStack* stack, uint32_t n) {
  RemoveItems(stack, n, 1);
  PushPlaceholder(stack);
}

// ( expression ): the cursor ends on the ")".
bool EvalGrouping(Context* context, EvalStack* stack, Token** cursor,
                  bool* valued, bool exec) {
  Token* open = *cursor;
  Token* close = open->link;
  EvalStack inner;
  OpenStack(&inner);
  Token* t = NextToken(open, context);
  bool ok = EvalExpr(context, &inner, &t, close, valued, exec, false, true);
  if (!ok || t != close) {
    CutStack(&inner, 0);
    RaiseErrorIfNone(context, kMsgParenthesesNotEvaluated);
    return false;
  }
  if (*valued) MoveTop(&inner, stack);
  *cursor = close;
  return true;
}

// A prefix operator and its operand. The operator item waits below the
// operand, so the operand absorbs only "[" and "."; the cursor ends where
// the operand stopped.
bool EvalPrefix(Context* context, EvalStack* stack, Token** cursor, Token* end,
                bool exec) {
  Token* op = *cursor;
  PushOperator(stack, op->code, op);
  Token* t = NextToken(op, context);
  bool valued = false;
  bool ok = t && EvalExpr(context, stack, &t, end, &valued, exec, false, true);
  *cursor = t;
  if (!ok || !valued) {
    RaiseErrorIfNone(context, kMsgUnaryOperandNotEvaluated, TextAt(t));
    return false;
  }
  if (!exec) {
    SkipResult(stack, 2);
    return true;
  }
  Var* result = NewTemp();
  if (!ApplyOperator(context, op->code, nullptr, StackVar(stack, 1), result)) {
    ReleaseTemp(result);
    RaiseErrorIfNone(context, 0);
    return false;
  }
  RemoveItems(stack, 2, 1);
  PushVar(stack, result, kStackOwnedVar);
  return true;
}

bool EvalCallOperand(Context* context, EvalStack* stack, Token* t) {
  if (t->code == kTokCallOpenName && !ResolveCallToken(context, t)) {
    return false;
  }
  bool produced = false;
  bool ok = EvalCall(context, stack, t, &produced);
  if (ok && !produced) PushUndefinedTemp(stack);
  return ok && context->state == kStateNone;
}

// Pushes the operand that starts at the cursor and steps past it. Without
// an operand [valued] and [gotOperand] are cleared and the cursor stays.
bool EvalOperand(Context* context, EvalStack* stack, Token** cursor, Token* end,
                 bool* valued, bool* gotOperand, bool exec) {
  Token* t = *cursor;
  switch (t->code) {
    case kTokConstant:
      if (exec) {
        PushVar(stack, TokenVar(t), kStackBorrowed);
      } else {
        PushPlaceholder(stack);
      }
      break;
    case kTokLocal:
      if (exec) {
        Var* var = LocalSlot(context, static_cast<int32_t>(t->data));
        if (!var) return false;
        PushVar(stack, var, kStackOwnedItem);
      } else {
        PushPlaceholder(stack);
      }
      break;
    case kTokGroupOpen:
      if (!EvalGrouping(context, stack, &t, valued, exec)) {
        *cursor = t;
        return false;
      }
      break;
    case kTokCallOpenName:
    case kTokCallOpenFound:
      if (exec) {
        if (!EvalCallOperand(context, stack, t)) return false;
      } else {
        PushPlaceholder(stack);
      }
      t = t->link;
      break;
    default:
      if (IsPrefixOperator(t->code)) {
        bool ok = EvalPrefix(context, stack, &t, end, exec);
        *cursor = t;
        return ok;
      }
      *valued = false;
      *gotOperand = false;
      return true;
  }
  *cursor = NextToken(t, context);
  return true;
}

// left && right, left || right: the right side runs only when it decides.
bool EvalLogical(Context* context, EvalStack* stack, Token** cursor,
                 bool exec) {
  Token* op = *cursor;
  bool value = false;
  if (exec && !Boolean(StackVar(stack, 1), context, &value)) return false;
  bool runRight = op->code == kTokLogAnd ? value : (!value && exec);
  PushOperator(stack, op->code, op);
  Token* t = NextToken(op, context);
  bool valued = false;
  bool ok = t && EvalExpr(context, stack, &t, nullptr, &valued, runRight, false,
                          true);
  *cursor = t;
  if (!ok || !valued) {
    RaiseErrorIfNone(context, kMsgLogicalNotEvaluated);
    return false;
  }
  if (runRight && !Boolean(StackVar(stack, 1), context, &value)) return false;
  RemoveItems(stack, 3, 1);
  if (exec) {
    PushIntTemp(stack, value ? 1 : 0);
  } else {
    PushPlaceholder(stack);
  }
  return true;
}

// condition ? first : second. Both branches are walked, one executes.
bool EvalConditional(Context* context, EvalStack* stack, Token** cursor,
                     bool exec) {
  bool condition = false;
  if (exec && !Boolean(StackVar(stack, 1), context, &condition)) return false;
  RemoveItems(stack, 1, 1);
  Token* t = NextToken(*cursor, context);
  bool runFirst = exec && condition;
  EvalStack first;
  OpenStack(&first);
  bool valued = false;
  bool ok = t && EvalExpr(context, &first, &t, nullptr, &valued, runFirst,
                          false, true);
  if (ok && valued && (!t || t->code != kTokCondColon)) {
    *cursor = t;
    CutStack(&first, 0);
    RaiseErrorIfNone(context, kMsgConditionalMissingColon);
    return false;
  }
  EvalStack second{0, 0};
  if (ok && valued) {
    t = NextToken(t, context);
    OpenStack(&second);
    ok = t && EvalExpr(context, &second, &t, nullptr, &valued,
                       exec && !condition, false, true);
  }
  *cursor = t;
  if (!ok || !valued) {
    CutStack(&first, 0);
    RaiseErrorIfNone(context, kMsgConditionalNotEvaluated);
    return false;
  }
  if (runFirst) {
    ReleaseStack(&second);
    MoveTop(&first, stack);
  } else {
    EvalStack both{first.base, first.count + second.count};
    RemoveItems(&both, first.count, 2);
    MoveTop(&both, stack);
  }
  return true;
}

// value . member: an undefined scalar becomes a structure; the member is
// made when missing.
bool EvalMember(Context* context, EvalStack* stack, Token* t) {
  const char* name = TokenString(t);
  Var* s = StackVar(stack, 1);
  if (!PrepareMemberAccess(context, s, name)) return false;
  Var* member = FindMember(MemberListOf(s), name, true, kTypeUnknown, 0);
  if (ShareMember(s)) {
    PushVar(stack, member, kStackOwnedItem);
  } else {
    Var* copy = PushTemp(stack);
    if (!Assign(copy, context, member)) return false;
  }
  RemoveItems(stack, 1, 2);
  return true;
}

bool EvalPostfix(Context* context, EvalStack* stack, uint16_t code, bool exec) {
  if (!exec) {
    SkipResult(stack, 1);
    return true;
  }
  Var* before = NewTemp();
  int delta = code == kTokIncrement ? 1 : -1;
  if (!PostIncrement(context, StackVar(stack, 1), delta, before)) {
    ReleaseTemp(before);
    RaiseError(context, 0);
    return false;
  }
  RemoveItems(stack, 1, 1);
  PushVar(stack, before, kStackOwnedVar);
  return true;
}

// The right operand when it is a constant or a variable that nothing
// after it binds to: what the evaluation of the operand would do, without
// its overhead. False when the general evaluation is needed.
bool PushLoneOperand(Context* context, EvalStack* stack, Token** cursor,
                     uint16_t opCode, bool exec) {
  Token* t = *cursor;
  if (!t || (t->code != kTokConstant && t->code != kTokLocal)) return false;
  Token* next = NextToken(t, context);
  if (!next || Level(next->code) > Level(opCode) ||
      (next->code == kTokAssign && opCode == kTokAssign)) {
    return false;
  }
  if (!exec) {
    PushPlaceholder(stack);
  } else if (t->code == kTokConstant) {
    PushVar(stack, TokenVar(t), kStackBorrowed);
  } else {
    Var* var = LocalSlot(context, static_cast<int32_t>(t->data));
    if (!var) return false;  // the general path meets the same error
    PushVar(stack, var, kStackOwnedItem);
  }
  *cursor = next;
  return true;
}

// A binary operator, assignments included, and its right operand.
bool EvalBinary(Context* context, EvalStack* stack, Token** cursor, Token* end,
                bool exec) {
  Token* op = *cursor;
  PushOperator(stack, op->code, op);
  Token* t = NextToken(op, context);
  if (op->code == kTokAssign && t && t->code == kTokBlockOpen) {
    if (exec) {
      Var* array = EvalInitializer(context, t, kTypeUnknown, 0);
      if (!array) {
        *cursor = t;
        return false;
      }
      PushVar(stack, array, kStackOwnedVar);
    } else {
      PushPlaceholder(stack);
    }
    t = NextToken(t->link, context);
  } else if (!PushLoneOperand(context, stack, &t, op->code, exec)) {
    bool valued = false;
    bool ok =
        t && EvalExpr(context, stack, &t, end, &valued, exec, false, true);
    if (!ok || !valued) {
      *cursor = t;
      RaiseErrorIfNone(context, kMsgExpressionNotEvaluated);
      return false;
    }
  }
  *cursor = t;
  if (!exec) {
    SkipResult(stack, 3);
    return true;
  }
  if (!ApplyBinary(context, stack, op->code)) {
    RaiseError(context, 0);
    return false;
  }
  return true;
}

// Applies the operators that follow the operand on top of the stack while
// they bind more strongly than the operator waiting below it.
bool BindOperators(Context* context, EvalStack* stack, Token** cursor,
                   Token* end, bool exec) {
  int waiting = 0;
  bool waitingAssign = false;
  if (StackCount(stack) >= 2) {
    uint16_t below = StackCode(stack, 2);
    waiting = Level(below);
    waitingAssign = below == kTokAssign;
  }
  Token* t = *cursor;
  bool ok = true;
  while (
      ok && t &&
      (Level(t->code) > waiting || (t->code == kTokAssign && waitingAssign))) {
    uint16_t code = t->code;
    switch (code) {
      case kTokLogAnd:
      case kTokLogOr:
        ok = EvalLogical(context, stack, &t, exec);
        break;
      case kTokQuestion:
        ok = EvalConditional(context, stack, &t, exec);
        break;
      case kTokIndexOpen:
        ok = !exec || EvalIndex(context, stack, t);
        if (ok) t = NextToken(t->link, context);
        break;
      case kTokMember:
        ok = !exec || EvalMember(context, stack, t);
        if (ok) t = NextToken(t, context);
        break;
      case kTokIncrement:
      case kTokDecrement:
        ok = EvalPostfix(context, stack, code, exec);
        if (ok) t = NextToken(t, context);
        break;
      default:
        if (Level(code) == kLevelUnary) {
          *cursor = t;
          return true;
        }
        ok = EvalBinary(context, stack, &t, end, exec);
        break;
    }
  }
  *cursor = t;
  return ok;
}

static_assert(kLevelPostfix > kLevelUnary, "index and member bind strongest");

}  // namespace

bool EvalExpr(Context* context, EvalStack* stack, Token** cursor, Token* end,
              bool* valued, bool exec, bool eatSemicolon, bool allowComma) {
  Token* t = *cursor;
  *valued = false;
  if (!t || t == end) {
    RaiseErrorIfNone(context, kMsgExpressionNotEvaluated);
    return false;
  }
  if (!CheckStack(context)) return false;
  *valued = true;
  if (StackCount(stack) < 2 || Level(StackCode(stack, 2)) == 0) {
    if (ExprPlan* plan = PlanFor(context, t, end, eatSemicolon, allowComma)) {
      return RunPlan(context, plan, stack, cursor, exec);
    }
  }
  bool gotOperand = true;
  bool ok = EvalOperand(context, stack, &t, end, valued, &gotOperand, exec);
  if (ok && *valued) ok = BindOperators(context, stack, &t, end, exec);
  if (!ok) {
    *cursor = t;
    return false;
  }
  if (t && t->code == kTokComma && allowComma &&
      (StackCount(stack) < 2 || Level(StackCode(stack, 2)) == 0)) {
    if (*valued) RemoveItems(stack, 1, 1);
    t = NextToken(t, context);
    bool next = EvalExpr(context, stack, &t, end, valued, exec, false, true);
    if (!next && context->state != kStateNone) {
      *cursor = t;
      return false;
    }
    gotOperand = true;
  }
  if (eatSemicolon && t && t->code == kTokSemicolon) {
    t = NextToken(t, context);
    gotOperand = true;
  }
  *cursor = t;
  return context->state == kStateNone && gotOperand;
}

void RaiseConditionError(Context* context) {
  RaiseErrorIfNone(context, kMsgConditionNotEvaluated);
}

bool EvalCondition(Context* context, EvalStack* stack, Token** cursor,
                   bool exec) {
  Token* t = *cursor;
  Token* statementStart = nullptr;
  // A parenthesized condition that nothing after the ")" binds to is the
  // grouping alone: evaluating it directly saves a level of evaluation.
  bool groupingOnly = false;
  if (t && t->code == kTokGroupOpen && t->link) {
    Token* after = NextToken(t->link, context);
    if (StartsStatementAfterGroup(after)) {
      statementStart = after;
      t = NextToken(t, context);
    } else {
      groupingOnly = EndsConditionAfterGroup(after);
    }
  }
  uint32_t depth = StackCount(stack);
  uint32_t kept = KeepAliveMark();
  if (exec && !statementStart) {
    // A prepared condition: its truth without a value on the stack.
    Token* start = groupingOnly ? NextToken(t, context) : t;
    Token* end = groupingOnly ? t->link : nullptr;
    ExprPlan* plan =
        start && start != end &&
                (StackCount(stack) < 2 || Level(StackCode(stack, 2)) == 0)
            ? PlanFor(context, start, end, false, true)
            : nullptr;
    if (plan) {
      Token* close = groupingOnly ? t->link : nullptr;
      bool truth = false;
      if (!CheckStack(context)) {
        *cursor = nullptr;
      } else {
        truth = PlannedConditionTruth(context, plan, close,
                                      close ? LandingToken(close) : nullptr,
                                      cursor);
      }
      ReleaseKeptAlive(kept);
      return truth;
    }
  }
  bool valued = false;
  bool ok;
  if (groupingOnly) {
    ok = CheckStack(context) && EvalGrouping(context, stack, &t, &valued, exec);
    if (ok) t = NextToken(t, context);
    ok = ok && context->state == kStateNone;
  } else {
    ok = t && EvalExpr(context, stack, &t, nullptr, &valued, exec, false, true);
  }
  *cursor = statementStart ? statementStart : t;
  bool truth = false;
  if (!ok || !valued) {
    RaiseErrorIfNone(context, kMsgConditionNotEvaluated);
  } else if (exec && !Boolean(StackVar(stack, 1), context, &truth)) {
    truth = false;
  }
  CutStack(stack, depth);
  ReleaseKeptAlive(kept);
  return truth;
}

bool EvalCall(Context* context, EvalStack* stack, Token* callToken,
              bool* produced) {
  *produced = false;
  Token* close = callToken->link;
  EvalStack args;
  OpenStack(&args);
  uint32_t argc = 0;
  Token* t = NextToken(callToken, context);
  while (t && t != close) {
    bool forced = t->code == kTokAssign;
    if (forced) t = NextToken(t, context);
    const Token* next = t ? PeekNext(t) : nullptr;
    if (t && IsVariableOrConstant(t) && next &&
        (next == close || next->code == kTokArgComma)) {
      // A lone variable or constant: no evaluation of its own needed.
      if (!PushVariableOrConstant(context, &args, t)) {
        CutStack(&args, 0);
        RaiseErrorIfNone(context, kMsgArgumentNotEvaluated,
                         static_cast<int>(argc + 1));
        return false;
      }
      t = NextToken(t, context);
    } else {
      EvalStack value;
      OpenStack(&value);
      bool valued = false;
      bool ok =
          t && EvalExpr(context, &value, &t, close, &valued, true, false, true);
      if (!ok || !valued || !t || (t != close && t->code != kTokArgComma)) {
        CutStack(&args, 0);
        RaiseErrorIfNone(context, kMsgArgumentNotEvaluated,
                         static_cast<int>(argc + 1));
        return false;
      }
      MoveTop(&value, &args);
    }
    if (!PrepareArgument(context, &args, forced)) {
      CutStack(&args, 0);
      return false;
    }
    argc++;
    if (t != close) t = NextToken(t, context);
  }
  *produced = CallFunction(TokenFunction(callToken), context, &args, argc);
  if (*produced) {
    MoveTop(&args, stack);
  } else {
    CutStack(&args, 0);
  }
  return true;
}

bool ResolveCallToken(Context* context, Token* t) {
  FunctionRecord* function = FindFunction(context, TokenString(t), true);
  if (!function) return false;
  delete[] reinterpret_cast<char*>(t->data);  // made by NewTokenString
  t->code = kTokCallOpenFound;
  t->data = reinterpret_cast<intptr_t>(function);
  return true;
}

bool CopyArgument(Context* context, EvalStack* args) {
  Var* arg = StackVar(args, 1);
  Var* duplicate = CopyNumberTemp(arg);
  if (!duplicate && arg->isLiteral) {
    duplicate = LiteralCopy(context, arg);
    if (!duplicate) return false;
  } else if (!duplicate) {
    duplicate = NewVar();
    InitVar(duplicate, kTypeUnknown, 0);
    if (IsDefinedQuiet(arg) && !Assign(duplicate, context, arg)) {
      ReleaseVar(duplicate);
      return false;
    }
  }
  RemoveItems(args, 1, 1);
  PushVar(args, duplicate, kStackOwnedVar);
  return true;
}

bool EvalIndex(Context* context, EvalStack* stack, Token* bracketToken) {
  Token* close = bracketToken->link;
  EvalStack inner;
  OpenStack(&inner);
  Token* t = NextToken(bracketToken, context);
  bool valued = false;
  bool ok;
  if (t && IsVariableOrConstant(t) && PeekNext(t) == close) {
    // A lone variable or constant as index: read it where it is.
    ok = PushVariableOrConstant(context, &inner, t);
    if (ok) {
      valued = true;
      t = NextToken(t, context);
    }
  } else {
    ok = t && EvalExpr(context, &inner, &t, close, &valued, true, false, true);
  }
  if (!ok || !valued || t != close || !IsNumericScalar(StackVar(&inner, 1))) {
    CutStack(&inner, 0);
    RaiseErrorIfNone(context, kMsgIndexNotEvaluated);
    return false;
  }
  int32_t index = GetInt(StackVar(&inner, 1));
  ReleaseStack(&inner);
  Var* array = StackVar(stack, 1);
  if (!CheckIndexable(context, array)) return false;
  Var* element = PushTemp(stack);
  if (!TakeElement(context, array, index, element)) return false;
  RemoveItems(stack, 1, 2);
  return true;
}

Var* EvalInitializer(Context* context, Token* braceToken, uint8_t type,
                     int dims) {
  Token* close = braceToken->link;
  Var* array = NewVar();
  InitVar(array, type, static_cast<uint8_t>(dims));
  EvalStack elements;
  OpenStack(&elements);
  Token* t = NextToken(braceToken, context);
  bool ok = true;
  for (int32_t i = 0; ok; i++) {
    if (t && t->code == kTokBlockOpen) {
      Var* row = EvalInitializer(context, t, type, dims > 0 ? dims - 1 : 0);
      ok = row != nullptr;
      if (ok) {
        PushVar(&elements, row, kStackOwnedVar);
        t = NextToken(t->link, context);
      }
    } else {
      bool valued = false;
      ok = t &&
           EvalExpr(context, &elements, &t, close, &valued, true, false, false);
      if (!ok || !valued) {
        RaiseErrorIfNone(context, kMsgInitializerElementNotEvaluated);
        ok = false;
      }
    }
    if (!ok) break;
    Var* element = StackVar(&elements, 1);
    if (type == kTypeUnknown) {
      // The first element decides the type and the shape.
      dims = EffectiveDims(element) + 1;
      type = TypeOf(element);
      ok = SetTypeAndDims(array, context, type, dims);
    }
    if (ok && EffectiveDims(element) != dims - 1 && !IsNull(element)) {
      RaiseErrorIfNone(context, kMsgElementDimensionDiffers);
      ok = false;
    }
    if (ok) {
      Var slot{};
      ElementOf(&slot, array, true, i);
      ok = Assign(&slot, context, element);
      ClearVar(&slot);
      RemoveItems(&elements, 1, 1);
    }
    if (!ok) break;
    if (t == close) break;
    if (t && t->code == kTokComma) {
      t = NextToken(t, context);
      if (t == close) break;  // a comma before the "}" is accepted
    } else {
      RaiseErrorIfNone(context, kMsgInitializerCommaExpected);
      ok = false;
    }
  }
  CutStack(&elements, 0);
  if (!ok) {
    ReleaseVar(array);
    return nullptr;
  }
  return array;
}
