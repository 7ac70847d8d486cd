// Running prepared bodies: ExecStatements and its statement routines in
// execute mode, step for step, over the statement tree.
#include "base/context.h"
#include "base/errors.h"
#include "base/messages.h"
#include "engine/eval_stack.h"
#include "engine/plan/body_plan.h"
#include "engine/plan/expr_plan.h"
#include "engine/register_args.h"
#include "engine/walk/eval_expr.h"
#include "engine/walk/statements.h"
#include "frontend/token.h"
#include "values/var.h"

namespace {

// The goto that returned ST_GOTO, read by the body it ends before any
// other statement runs.
const StatementNode* g_pendingGoto = nullptr;

struct SwitchValue;

struct Runner {
  Context* context;
  EvalStack* stack;

  REGISTER_ARGS uint16_t Statement(const StatementNode* s, uint16_t mask);
  [[gnu::noinline]] REGISTER_ARGS uint16_t Tended(const StatementNode* s,
                                                  uint16_t mask);
  REGISTER_ARGS uint16_t Plain(const StatementNode* s, uint16_t mask);
  REGISTER_ARGS uint16_t Expression(const StatementNode* s, uint16_t mask);
  [[gnu::noinline]] REGISTER_ARGS uint16_t
  PlannedExpression(const StatementNode* s, uint16_t mask);
  // Out of line, as each nesting statement: the statements that do not
  // nest need few registers, and each routine inlines what it runs.
  [[gnu::noinline]] REGISTER_ARGS uint16_t Block(const StatementNode* s,
                                                 uint16_t mask);
  [[gnu::noinline]] REGISTER_ARGS uint16_t Simple(const StatementNode* s,
                                                  uint16_t mask);
  [[gnu::noinline]] uint16_t Return(const StatementNode* s);
  [[gnu::noinline]] uint16_t NumbersReturn(const StatementNode* s);
  [[gnu::noinline]] uint16_t PlannedReturn(const StatementNode* s);
  uint16_t One(const StatementNode* s, uint16_t mask) {
    return Statement(s, static_cast<uint16_t>(mask | kMaskSingle));
  }
  REGISTER_ARGS uint16_t Sequence(const StatementNode* block, uint16_t mask);
  uint16_t BlockEnd(const StatementNode* block);
  // The housekeeping of a block or an if: the stack is checked only when
  // something inside nests deeper.
  bool Housekept(const StatementNode* s) {
    return s->nests ? Housekeeping(context) : TendStatement(context);
  }
  // What NextToken over the ":" of a case or the "}" of a switch leaves
  // current, found when the tree was read.
  void StepOver(const StatementNode* s) {
    if (s->landing) context->currentToken = s->landing;
  }
  uint16_t Goto(const StatementNode* s);
  uint16_t AfterGoto(const StatementNode* body);
  bool Condition(const StatementNode* s);
  [[gnu::noinline]] REGISTER_ARGS bool PlannedCondition(const StatementNode* s);
  bool LogicalTruth(const PlanNode* n, bool* truth);
  bool TruthAt(const PlanNode* n, Token* position, bool* truth);
  [[gnu::noinline]] REGISTER_ARGS uint16_t If(const StatementNode* s,
                                              uint16_t mask);
  [[gnu::noinline, gnu::hot]] REGISTER_ARGS uint16_t
  While(const StatementNode* s, uint16_t mask);
  [[gnu::noinline, gnu::hot]] REGISTER_ARGS uint16_t Do(const StatementNode* s,
                                                        uint16_t mask);
  [[gnu::noinline, gnu::hot]] REGISTER_ARGS uint16_t
  Switch(const StatementNode* s, uint16_t mask);
  [[gnu::hot]] REGISTER_ARGS uint16_t Cases(const StatementNode* s,
                                            uint16_t mask);
  bool RunCase(const StatementNode* item, SwitchValue* value,
               EvalStack* caseStack, bool* matched, uint16_t* status);
  [[gnu::noinline, gnu::hot]] REGISTER_ARGS uint16_t For(const StatementNode* s,
                                                         uint16_t mask);
};

// The statements of a block, up to the "}" (housekept like a statement).
uint16_t Runner::Sequence(const StatementNode* block, uint16_t mask) {
  for (const StatementNode* s : block->list) {
    uint16_t status = Statement(s, mask);
    if (status != ST_NEXT) return status;
  }
  return BlockEnd(block);
}

// The block's "}", housekept like a statement (its stack was checked as
// the block began).
uint16_t Runner::BlockEnd(const StatementNode* block) {
  context->currentToken = block->close;
  if (!TendStatement(context)) return ErrorStatus(context);
  return ST_BLOCKEND;
}

// As EvalCondition, with the plan it would find already at hand; a test
// of ints is told in place.
inline bool Runner::Condition(const StatementNode* s) {
  bool truth;
  if (s->hasTest && RunIntTest(s->test, context, &truth)) {
    context->currentToken = s->conditionAfter;
    return truth;
  }
  return PlannedCondition(s);
}

// PlannedConditionTruth, with a joined test told in place and the steps on
// numbers run here when they tell it, and && and || told through their
// operands' truths.
bool Runner::PlannedCondition(const StatementNode* s) {
  bool joined;
  if (s->hasJoinedTest && RunJoinedTest(s->joinedTest, context, &joined)) {
    context->currentToken = s->conditionAfter;
    return joined;
  }
  const ExprPlan* plan = s->conditionPlan;
  if (!plan) {
    context->currentToken = s->condition;
    Token* cursor = s->condition;
    return EvalCondition(context, stack, &cursor, true);
  }
  context->currentToken = s->conditionEntry;
  Number number;
  if (!s->conditionSteps.empty() &&
      RunNumberSteps(s->conditionSteps.data(),
                     static_cast<uint32_t>(s->conditionSteps.size()), context,
                     &number)) {
    if (plan->finalToken) context->currentToken = plan->finalToken;
    if (s->conditionClose && s->conditionLanding) {
      context->currentToken = s->conditionLanding;
    }
    return NumberTruth(number);
  }
  context->currentToken = s->conditionEntry;
  uint32_t kept = KeepAliveMark();
  bool truth = false;
  if (s->logicalCondition) {
    bool ok = LogicalTruth(plan->root, &truth);
    if (plan->finalToken) context->currentToken = plan->finalToken;
    if (!ok || context->state != kStateNone) {
      RaiseConditionError(context);
      truth = false;
    } else if (s->conditionClose && s->conditionLanding) {
      context->currentToken = s->conditionLanding;
    }
  } else {
    truth = PlannedConditionTruth(context, plan, s->conditionClose,
                                  s->conditionLanding, nullptr);
  }
  ReleaseKeptAlive(kept);
  return truth;
}

// The 1 or 0 of the && or || [n], as its routine gives it, without the
// number: its right operand runs only when it decides.
bool Runner::LogicalTruth(const PlanNode* n, bool* truth) {
  bool left;
  if (!TruthAt(n->left, n->leftPosition, &left)) return false;
  if (n->code == kTokLogAnd ? left : !left) {
    return TruthAt(n->right, n->position, truth);
  }
  *truth = left;
  return true;
}

// The truth of the operand [n], taken at [position] (null: where its
// evaluation left the current token).
bool Runner::TruthAt(const PlanNode* n, Token* position, bool* truth) {
  if (n->kind == PlanKind::kLogical) {
    if (!LogicalTruth(n, truth)) return false;
    if (position) context->currentToken = position;
    return true;
  }
  PlanValue value;
  if (!n->run(n, context, &value)) return false;
  if (position) context->currentToken = position;
  if (!value.var) {
    *truth = NumberTruth(value.number);
    return true;
  }
  return PlanValueTruth(context, &value, truth);
}

uint16_t Runner::If(const StatementNode* s, uint16_t mask) {
  if (!Housekept(s)) {
    return ErrorStatus(context);
  }
  bool condition = Condition(s);
  if (context->state) return ErrorStatus(context);
  // A branch not taken is only walked over by the walker: it comes out DONE.
  uint16_t status = condition ? One(s->body, mask) : uint16_t{ST_DONE};
  if (s->otherwise && (status == ST_NEXT || status == ST_DONE)) {
    status = condition ? uint16_t{ST_DONE} : One(s->otherwise, mask);
  }
  return status & mask;
}

uint16_t Runner::While(const StatementNode* s, uint16_t mask) {
  if (!Housekeeping(context)) return ErrorStatus(context);
  uint16_t bodyMask = static_cast<uint16_t>(mask | kMaskBreak | kMaskContinue);
  for (;;) {
    bool condition = Condition(s);
    if (context->state) return ErrorStatus(context);
    if (!condition) return ST_DONE & mask;
    uint16_t status = One(s->body, bodyMask);
    if (status == ST_BREAK) return ST_DONE & mask;
    if (status == ST_CONTINUE) status = ST_DONE;
    if (status != ST_DONE && status != ST_NEXT) return status & mask;
  }
}

// As ExecDo: after a break the walker only walks over the rest of the
// body and the condition.
uint16_t Runner::Do(const StatementNode* s, uint16_t mask) {
  if (!Housekeeping(context)) return ErrorStatus(context);
  uint16_t bodyMask = static_cast<uint16_t>(mask | kMaskBreak | kMaskContinue);
  for (;;) {
    uint16_t status = One(s->body, bodyMask);
    if (status == ST_BREAK) return ST_DONE & mask;
    if (status == ST_CONTINUE) status = ST_DONE;
    if (status != ST_DONE) {
      if (context->state) return ErrorStatus(context);
      return status & mask;
    }
    bool condition = Condition(s);
    if (context->state) return ErrorStatus(context);
    if (!condition) return ST_DONE & mask;
  }
}

// The value of a switch: an int in place, which the cases' ints are
// compared with as they are, or a Var, made for an int only when a case
// compares as the walker compares (its value no int).
struct SwitchValue {
  PlanValue value;
  Var* held = nullptr;  // a temporary of the switch's own, for an int

  Var* Of() {
    if (value.var) return value.var;
    if (!held) held = NewNumberTemp(value.number);
    return held;
  }
  bool IsInt() const { return !value.var && value.number.type == kTypeInt; }
  void Release() {
    if (held) ReleaseTemp(held);
    ReleasePlanValue(&value);
  }
};

// The value of the case [item], compared with the switch's [value] into
// [matched] as ExecSwitch compares them: two ints without a temporary.
// False after an error, with [status] what the switch returns.
bool Runner::RunCase(const StatementNode* item, SwitchValue* value,
                     EvalStack* caseStack, bool* matched, uint16_t* status) {
  context->currentToken = item->valueStart;
  PlanValue caseValue;
  Token* cursor;
  if (!RunPlanValue(context, item->plan, &caseValue, &cursor)) {
    RaiseErrorIfNone(context, kMsgCaseNotEvaluated);
    *status = ErrorStatus(context);
    return false;
  }
  StepOver(item);
  if (!caseValue.var && caseValue.number.type == kTypeInt) {
    Number number;
    if (value->IsInt()) {
      *matched = value->value.number.value.i == caseValue.number.value.i;
      return true;
    }
    if (ReadNumber(value->Of(), &number) && number.type == kTypeInt) {
      *matched = number.value.i == caseValue.number.value.i;
      return true;
    }
  }
  PushPlanValue(caseStack, &caseValue);
  bool ok = CaseMatches(context, value->Of(), caseStack, matched);
  CutStack(caseStack, 0);
  if (!ok) *status = ST_ERROR;
  return ok;
}

// As ExecSwitch: the cases are compared in order until one matches; from
// there the statements run, up to a break. Without a match the statements
// after the last default run.
uint16_t Runner::Switch(const StatementNode* s, uint16_t mask) {
  if (!Housekeeping(context)) return ErrorStatus(context);
  uint32_t kept = KeepAliveMark();
  uint16_t status = Cases(s, mask);
  ReleaseKeptAlive(kept);
  return status;
}

uint16_t Runner::Cases(const StatementNode* s, uint16_t mask) {
  SwitchValue value;
  Token* cursor;
  context->currentToken = s->valueStart;
  if (!RunPlanValue(context, s->plan, &value.value, &cursor)) {
    RaiseErrorIfNone(context, kMsgSwitchNeedsExpression);
    return ErrorStatus(context);
  }
  if (value.value.var && !IsDefined(value.value.var, context)) {
    value.Release();
    return ST_ERROR;
  }
  EvalStack bodyStack;
  OpenStack(&bodyStack);
  Runner body{context, &bodyStack};
  uint16_t bodyMask = static_cast<uint16_t>(mask | kMaskBreak | kMaskSingle);
  const std::vector<StatementNode*>& items = s->list;
  size_t defaultAt = items.size() + 1;  // none seen
  bool matched = false;
  uint16_t status = ST_DONE;
  size_t from = 0;
  if (Number number; s->intCasesOnly &&
                     (value.IsInt() || (value.value.var &&
                                        ReadNumber(value.value.var, &number) &&
                                        number.type == kTypeInt))) {
    // Int cases compared with an int: the statements run from the first
    // that matches, else from the last default, else none.
    const int32_t n =
        value.IsInt() ? value.value.number.value.i : number.value.i;
    from = items.size();
    for (const auto& [caseValue, at] : s->intCases) {
      if (caseValue == n) {
        from = at;
        break;
      }
    }
    if (from == items.size() && s->lastDefault != kNoLabel) {
      from = s->lastDefault;
    }
    matched = true;
  }
  for (size_t i = from;; i++) {
    if (i == items.size()) {
      if (matched || defaultAt > items.size()) break;
      matched = true;
      i = defaultAt - 1;
      continue;
    }
    const StatementNode* item = items[i];
    if (item->kind == StatementKind::kDefault) {
      defaultAt = i + 1;
    } else if (item->kind == StatementKind::kCase) {
      if (!matched && !RunCase(item, &value, &bodyStack, &matched, &status)) {
        CutStack(&bodyStack, 0);
        value.Release();
        return status;
      }
    } else if (matched) {
      status = body.Statement(item, bodyMask);
      if (status == ST_BREAK) {
        status = ST_DONE;
        break;
      }
      if (status != ST_DONE) break;
    }
  }
  StepOver(s);
  CutStack(&bodyStack, 0);
  value.Release();
  return status & mask;
}

uint16_t Runner::For(const StatementNode* s, uint16_t mask) {
  if (!Housekeeping(context)) return ErrorStatus(context);
  uint16_t bodyMask = static_cast<uint16_t>(mask | kMaskBreak | kMaskContinue);
  uint16_t status = One(s->init, mask);
  while (status == ST_DONE) {
    if (s->condition) {
      bool holds = Condition(s);
      if (context->state) return ErrorStatus(context);
      if (!holds) break;
    }
    status = One(s->body, bodyMask);
    if (!LoopGoesOn(&status)) break;
    if (s->increment) {
      status = Statement(s->increment, kMaskForIncrement);
      if (status != ST_DONE) break;
    }
  }
  if (context->state) return ErrorStatus(context);
  status = (status & mask) ? (status & mask) : uint16_t{ST_DONE};
  return status & mask;
}

// One pass of ExecStatements' loop: housekeeping, then the statement.
// The stack is checked by the statements that nest (see Housekeeping): one
// that does not runs no deeper than the block or loop around it did. Each
// statement gives back the stack and what it kept alive itself, so nothing
// is left for the statement around it to let go.
uint16_t Runner::Statement(const StatementNode* s, uint16_t mask) {
  context->currentToken = s->token;
  switch (s->kind) {
    case StatementKind::kBlock:
      return Block(s, mask);
    case StatementKind::kIf:
      return If(s, mask);
    case StatementKind::kWhile:
      return While(s, mask);
    case StatementKind::kDo:
      return Do(s, mask);
    case StatementKind::kFor:
      return For(s, mask);
    case StatementKind::kSwitch:
      return Switch(s, mask);
    default:
      // The calls of the housekeeping are made apart, when it has any to
      // make, so that these statements save no registers.
      if (__builtin_expect(StatementDue(), false)) return Tended(s, mask);
      return Plain(s, mask);
  }
}

uint16_t Runner::Tended(const StatementNode* s, uint16_t mask) {
  if (!TendStatement(context)) return ErrorStatus(context);
  return Plain(s, mask);
}

// A statement that does not nest, once housekept.
uint16_t Runner::Plain(const StatementNode* s, uint16_t mask) {
  if (s->kind == StatementKind::kExpression) return Expression(s, mask);
  if (s->kind == StatementKind::kReturn) return Return(s);
  return Simple(s, mask);
}

// An expression statement, the commonest: an int step is done in place,
// with no call, so that the statements need few registers.
uint16_t Runner::Expression(const StatementNode* s, uint16_t mask) {
  if (s->hasStep && RunIntStep(s->step, context)) {
    Token* cursor;
    LeavePlan(context, s->plan, &cursor);
    return SingleStatus(mask);
  }
  return PlannedExpression(s, mask);
}

// An assignment of numbers to a local is done in place too.
uint16_t Runner::PlannedExpression(const StatementNode* s, uint16_t mask) {
  Token* cursor;
  if (s->storesNumbers && StoreNumbersInPlace(s->plan->root, context)) {
    LeavePlan(context, s->plan, &cursor);
    return SingleStatus(mask);
  }
  uint32_t kept = KeepAliveMark();
  uint16_t status = RunPlanDropped(context, s->plan, &cursor)
                        ? SingleStatus(mask)
                        : ErrorStatus(context);
  CutStack(stack, 0);
  ReleaseKeptAlive(kept);
  return status;
}

// A block checks the stack, then runs its statements.
uint16_t Runner::Block(const StatementNode* s, uint16_t mask) {
  if (!Housekept(s)) {
    return ErrorStatus(context);
  }
  uint16_t status = Sequence(s, static_cast<uint16_t>(mask & ~kMaskSingle));
  return status == ST_BLOCKEND ? SingleStatus(mask) : status;
}

uint16_t Runner::Simple(const StatementNode* s, uint16_t mask) {
  switch (s->kind) {
    case StatementKind::kBreak:
      return ST_BREAK;
    case StatementKind::kContinue:
      return ST_CONTINUE;
    case StatementKind::kGoto:
      return Goto(s);
    case StatementKind::kLabel:  // not a statement: the one after it follows
      return ST_NEXT;
    default:  // empty; a case or default is run by its switch
      return SingleStatus(mask);
  }
}

// As ReturnPlanned, with a value of ints told in place.
uint16_t Runner::Return(const StatementNode* s) {
  if (!s->plan) return ST_RETURN;
  int32_t a, b;
  const IntTest& value = s->test;
  if (s->hasTest && ReadIntOperand(value.left, context, &a) &&
      (value.op == NumberOp::kNone ||
       (ReadIntOperand(value.right, context, &b) &&
        IntOperation(value.op, a, b, &a)))) {
    Token* after = s->plan->finalToken;
    context->currentToken = after ? after : s->valueStart;
    ReturnNumber(context, IntNumber(a));
    return ST_RETURN;
  }
  if (s->plan->root->numberSteps.empty() && s->conditionSteps.empty()) {
    return PlannedReturn(s);
  }
  return NumbersReturn(s);
}

// A value on numbers told in one pass, as its routine would tell it;
// when it cannot be, nothing has changed and the plan runs.
uint16_t Runner::NumbersReturn(const StatementNode* s) {
  const PlanNode* root = s->plan->root;
  const std::vector<NumberStep>& steps =
      s->conditionSteps.empty() ? root->numberSteps : s->conditionSteps;
  if (root->kind != PlanKind::kAssign) {
    context->currentToken = s->valueStart;
    Number number;
    if (RunNumberSteps(steps.data(), static_cast<uint32_t>(steps.size()),
                       context, &number)) {
      if (Token* after = s->plan->finalToken) context->currentToken = after;
      ReturnNumber(context, number);
      return ST_RETURN;
    }
  }
  return PlannedReturn(s);
}

uint16_t Runner::PlannedReturn(const StatementNode* s) {
  uint32_t kept = KeepAliveMark();
  Token* cursor;
  context->currentToken = s->valueStart;
  uint16_t status = ReturnPlanned(context, stack, s->plan, &cursor);
  CutStack(stack, 0);
  ReleaseKeptAlive(kept);
  return status;
}

uint16_t Runner::Goto(const StatementNode* s) {
  if (!TokenString(s->token)) {
    RaiseErrorIfNone(context, kMsgGotoNeedsLabel);
    return ST_ERROR;
  }
  g_pendingGoto = s;
  return ST_GOTO;
}

// A goto ends the run of the function's [body], which goes on from the
// goto's label, up to the "}" as Sequence goes.
uint16_t Runner::AfterGoto(const StatementNode* body) {
  for (;;) {
    size_t from = g_pendingGoto->target;
    if (from == kNoLabel) {
      // The walker's search for it ends at the body's "}".
      uint16_t status = BlockEnd(body);
      if (status != ST_BLOCKEND) return status;
      RaiseErrorIfNone(context, kMsgLabelNotFound,
                       TokenString(g_pendingGoto->token));
      return context->state;
    }
    uint16_t status = ST_NEXT;
    StatementNode* const* end = body->list.data() + body->list.size();
    for (StatementNode* const* at = body->list.data() + from;
         at != end && status == ST_NEXT; at++) {
      status = Statement(*at, kMaskFunctionBody);
    }
    if (status == ST_GOTO) continue;
    return status == ST_NEXT ? BlockEnd(body) : status;
  }
}

}  // namespace

uint16_t RunBodyPlan(Context* context, const BodyPlan* plan, EvalStack* stack) {
  // The stack check of the body's statements that do not nest, made where
  // the walker would make the first one.
  const StatementNode* body = plan->body;
  context->currentToken =
      body->list.empty() ? body->close : body->list.front()->token;
  if (!CheckStack(context)) return ErrorStatus(context);
  Runner runner{context, stack};
  uint16_t status = runner.Sequence(plan->body, kMaskFunctionBody);
  return status == ST_GOTO ? runner.AfterGoto(plan->body) : status;
}
