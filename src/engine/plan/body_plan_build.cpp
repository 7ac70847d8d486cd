// Reading a function body into its statement tree: each statement's extent
// found the way the statement walker finds it, without running anything.
#include "base/context.h"
#include "base/text.h"
#include "engine/expr_tokens.h"
#include "engine/plan/body_plan.h"
#include "engine/plan/expr_plan.h"
#include "engine/stack_guard.h"
#include "frontend/function_record.h"
#include "frontend/token.h"

using namespace expr_tokens;

namespace {

// Whether running [s] goes deeper than a statement of its own.
bool Nests(const StatementNode* s) { return s->kind <= StatementKind::kSwitch; }

// Marks a function whose body is walked.
BodyPlan g_walked;

// Statements nested deeper are left to the walker, which checks the stack
// at each one; the tree's runner recurses as deep as the tree is.
constexpr int kMaxNesting = 64;

void FreeBody(BodyPlan* plan) {
  if (plan != &g_walked) delete plan;
}

Token* Step(Token* t) { return const_cast<Token*>(PeekNext(t)); }

struct Builder {
  Context* context;
  BodyPlan* plan;
  int loops;     // loops around the statement: break and continue allowed
  int switches;  // switches around it: break allowed
  int nesting;   // statements being read around this one
  std::vector<StatementNode*> gotos;

  StatementNode* Node(StatementKind kind, Token* token) {
    plan->nodes.push_back(std::make_unique<StatementNode>());
    StatementNode* n = plan->nodes.back().get();
    *n = StatementNode{};
    n->kind = kind;
    n->token = token;
    return n;
  }

  // The expression statement or return value at [t], which must be
  // prepared; [after] receives where it ends.
  ExprPlan* Expression(Token* t, Token** after) {
    ExprPlan* p = t ? PlanFor(context, t, nullptr, true, true) : nullptr;
    if (p) *after = p->next;
    return p;
  }

  // Where the statement controlled by the condition of [n] starts, as
  // EvalCondition leaves the cursor, with the condition's plan as
  // EvalCondition finds it; null when the body is walked.
  Token* Condition(StatementNode* n) {
    Token* t = n->condition;
    if (!t) return nullptr;
    n->conditionEntry = t;
    if (t->code == kTokGroupOpen && t->link) {
      Token* after = Step(t->link);
      if (StartsStatementAfterGroup(after)) return nullptr;
      if (EndsConditionAfterGroup(after)) {
        Token* start = Step(t);
        if (start && start != t->link) {
          n->conditionPlan = PlanFor(context, start, t->link, false, true);
        }
        n->conditionClose = t->link;
        if (Token* entry = LandingToken(t)) n->conditionEntry = entry;
        n->conditionLanding = LandingToken(t->link);
        ConditionShortcut(n);
        return after;
      }
    }
    n->conditionPlan = PlanFor(context, t, nullptr, false, true);
    ConditionShortcut(n);
    return n->conditionPlan ? n->conditionPlan->next : nullptr;
  }

  // The int test of a prepared condition, and the token current after it
  // as PlannedConditionTruth leaves it.
  static void ConditionShortcut(StatementNode* n) {
    const ExprPlan* plan = n->conditionPlan;
    if (!plan) return;
    n->logicalCondition = TruthByOperands(plan->root);
    // The token a condition leaves current; one that reads members or
    // joins two operations moves it as it goes, so that its test is used
    // only when the token afterwards is the same every time.
    const bool fixedAfter =
        plan->finalToken || (n->conditionClose && n->conditionLanding);
    n->hasTest = MakeIntTest(plan, &n->test);
    n->hasJoinedTest =
        !n->hasTest && fixedAfter && MakeJoinedTest(plan, &n->joinedTest);
    if (!n->hasTest) {
      // Steps that an int test covers would only be tried again on what
      // it declined: a text or a float in a variable.
      if (!MakeNumberSteps(plan->root, &n->conditionSteps)) {
        n->conditionSteps.clear();
      }
      if (!n->hasJoinedTest) return;
    }
    n->conditionAfter = n->conditionEntry;
    if (plan->finalToken) n->conditionAfter = plan->finalToken;
    if (n->conditionClose && n->conditionLanding) {
      n->conditionAfter = n->conditionLanding;
    }
  }

  // Whether [n] is && or || over operands whose own routines give what
  // the operator reads (an element or member read for its value alone is
  // read otherwise), or over such operators.
  static bool TruthByOperands(const PlanNode* n) {
    if (n->kind != PlanKind::kLogical) return false;
    for (const PlanNode* operand : {n->left, n->right}) {
      if (operand->kind == PlanKind::kLogical) {
        if (!TruthByOperands(operand)) return false;
      } else if (operand->kind == PlanKind::kIndex ||
                 (operand->kind == PlanKind::kMember &&
                  operand->left->kind == PlanKind::kIndex)) {
        return false;
      }
    }
    return true;
  }

  // An expression statement with the plan [plan] (or null).
  StatementNode* ExpressionNode(Token* t, ExprPlan* plan) {
    if (!plan) return nullptr;
    StatementNode* n = Node(StatementKind::kExpression, t);
    n->plan = plan;
    n->hasStep = MakeIntStep(plan, &n->step);
    n->storesNumbers = !n->hasStep && StoresNumbers(plan);
    n->storesMember = !n->hasStep && StoresMember(plan);
    return n;
  }

  StatementNode* Statement(Token** cursor);
  StatementNode* StatementAt(Token** cursor);
  StatementNode* Block(Token* open);
  StatementNode* If(Token* t, Token** cursor);
  StatementNode* While(Token* t, Token** cursor);
  StatementNode* Do(Token* t, Token** cursor);
  StatementNode* Switch(Token* t, Token** cursor);
  StatementNode* SwitchItem(Token** cursor);
  StatementNode* For(Token* t, Token** cursor);
};

// The statements between [open] and its "}".
StatementNode* Builder::Block(Token* open) {
  Token* close = open->link;
  if (!close || close->code != kTokBlockClose) return nullptr;
  StatementNode* n = Node(StatementKind::kBlock, open);
  n->close = close;
  Token* t = Step(open);
  while (t && t != close) {
    StatementNode* s = Statement(&t);
    if (!s) return nullptr;
    n->list.push_back(s);
  }
  if (t != close) return nullptr;
  for (const StatementNode* s : n->list) n->nests = n->nests || Nests(s);
  return n;
}

StatementNode* Builder::If(Token* t, Token** cursor) {
  StatementNode* n = Node(StatementKind::kIf, t);
  n->condition = Step(t);
  Token* next = Condition(n);
  if (!next || !(n->body = Statement(&next))) return nullptr;
  if (next && next->code == kTokElse) {
    next = Step(next);
    if (!next || !(n->otherwise = Statement(&next))) return nullptr;
  }
  n->nests = Nests(n->body) || (n->otherwise && Nests(n->otherwise));
  *cursor = next;
  return n;
}

StatementNode* Builder::While(Token* t, Token** cursor) {
  StatementNode* n = Node(StatementKind::kWhile, t);
  n->condition = Step(t);
  Token* next = Condition(n);
  loops++;
  n->body = next ? Statement(&next) : nullptr;
  loops--;
  *cursor = next;
  return n->body ? n : nullptr;
}

// do body while condition, and the ";" after it when there is one.
StatementNode* Builder::Do(Token* t, Token** cursor) {
  StatementNode* n = Node(StatementKind::kDo, t);
  Token* next = Step(t);
  loops++;
  n->body = next ? Statement(&next) : nullptr;
  loops--;
  if (!n->body || !next || next->code != kTokWhile) return nullptr;
  n->condition = Step(next);
  next = Condition(n);
  if (!next) return nullptr;
  if (next->code == kTokSemicolon) next = Step(next);
  *cursor = next;
  return n;
}

// The int literal cases of the switch [n] with where each stands, when
// every case is one.
void IndexIntCases(StatementNode* n) {
  n->lastDefault = kNoLabel;
  // Stepping over the "}" must leave the current token where running the
  // cases would.
  n->intCasesOnly = n->landing != nullptr;
  if (!n->intCasesOnly) return;
  for (size_t i = 0; i < n->list.size(); i++) {
    const StatementNode* item = n->list[i];
    if (item->kind == StatementKind::kDefault) n->lastDefault = i;
    if (item->kind != StatementKind::kCase) continue;
    const PlanNode* value = item->plan->root;
    if (value->kind != PlanKind::kNumber || value->number.type != kTypeInt) {
      n->intCasesOnly = false;
      n->intCases.clear();
      return;
    }
    n->intCases.emplace_back(value->number.value.i, i);
  }
}

// switch value { ... }: its cases, defaults and statements in order, read
// as ExecSwitch steps over them.
StatementNode* Builder::Switch(Token* t, Token** cursor) {
  StatementNode* n = Node(StatementKind::kSwitch, t);
  n->valueStart = Step(t);
  if (!n->valueStart) return nullptr;
  n->plan = PlanFor(context, n->valueStart, nullptr, false, true);
  Token* open = n->plan ? n->plan->next : nullptr;
  if (!open || open->code != kTokBlockOpen || !open->link) return nullptr;
  n->close = open->link;
  Token* next = Step(open);
  switches++;
  bool read = true;
  while (read && next && next != n->close) {
    StatementNode* item = SwitchItem(&next);
    read = item != nullptr;
    if (read) n->list.push_back(item);
  }
  switches--;
  if (!read || next != n->close) return nullptr;
  n->landing = LandingToken(n->close);
  IndexIntCases(n);
  *cursor = Step(n->close);
  return n;
}

StatementNode* Builder::SwitchItem(Token** cursor) {
  Token* t = *cursor;
  if (t->code == kTokDefault) {
    StatementNode* n = Node(StatementKind::kDefault, t);
    Token* next = Step(t);
    if (next && next->code == kTokCaseColon) next = Step(next);
    *cursor = next;
    return n;
  }
  if (t->code != kTokCase) return Statement(cursor);
  StatementNode* n = Node(StatementKind::kCase, t);
  n->valueStart = Step(t);
  n->plan = n->valueStart
                ? PlanFor(context, n->valueStart, nullptr, false, true)
                : nullptr;
  if (!n->plan || !n->plan->next || n->plan->next->code != kTokCaseColon) {
    return nullptr;
  }
  n->close = n->plan->next;
  n->landing = LandingToken(n->close);
  *cursor = Step(n->close);
  return n;
}

// for ( init ; test ; increment ) body, with the init a statement of its
// own, the test a condition and the increment one statement up to ")".
StatementNode* Builder::For(Token* t, Token** cursor) {
  Token* open = Step(t);
  if (!open || open->code != kTokGroupOpen || !open->link) return nullptr;
  Token* close = open->link;
  StatementNode* n = Node(StatementKind::kFor, t);
  Token* next = Step(open);
  if (!next) return nullptr;
  if (next->code == kTokSemicolon) {
    n->init = Node(StatementKind::kEmpty, next);
    next = Step(next);
  } else {
    n->init = Node(StatementKind::kExpression, next);
    Token* end = nullptr;
    n->init->plan = Expression(next, &end);
    // The init must end with its ";".
    if (!n->init->plan || !end || !end->prev) return nullptr;
    Token* last = end->prev;
    while (last && IsMarker(last)) last = last->prev;
    if (!last || last->code != kTokSemicolon) return nullptr;
    next = end;
  }
  if (!next) return nullptr;
  if (next->code != kTokSemicolon) {
    n->condition = next;
    next = Condition(n);
    if (!next || next->code != kTokSemicolon) return nullptr;
  }
  Token* increment = Step(next);
  if (!increment) return nullptr;
  if (increment != close) {
    Token* end = nullptr;
    n->increment = ExpressionNode(increment, Expression(increment, &end));
    if (!n->increment || end != close) return nullptr;
  }
  Token* body = Step(close);
  loops++;
  n->body = body ? Statement(&body) : nullptr;
  loops--;
  *cursor = body;
  return n->body ? n : nullptr;
}

// A statement, unless it is nested too deep or the stack is short.
StatementNode* Builder::Statement(Token** cursor) {
  if (nesting >= kMaxNesting) return nullptr;
  if (!StackHasRoom()) {
    g_planStackShort = true;
    return nullptr;
  }
  nesting++;
  StatementNode* n = StatementAt(cursor);
  nesting--;
  return n;
}

StatementNode* Builder::StatementAt(Token** cursor) {
  Token* t = *cursor;
  if (!t) return nullptr;
  switch (t->code) {
    case kTokBlockOpen: {
      StatementNode* n = Block(t);
      if (n) *cursor = Step(n->close);
      return n;
    }
    case kTokIf:
      return If(t, cursor);
    case kTokWhile:
      return While(t, cursor);
    case kTokDo:
      return Do(t, cursor);
    case kTokSwitch:
      return Switch(t, cursor);
    case kTokFor:
      return For(t, cursor);
    case kTokReturn: {
      StatementNode* n = Node(StatementKind::kReturn, t);
      n->valueStart = Step(t);
      if (!n->valueStart) return nullptr;
      if (n->valueStart->code == kTokSemicolon) {
        *cursor = Step(n->valueStart);
        return n;
      }
      n->plan = Expression(n->valueStart, cursor);
      if (!n->plan) return nullptr;
      n->hasTest = MakeIntTest(n->plan, &n->test);
      // The value is copied out, so the branch a ?: picks gives its number.
      const PlanNode* root = n->plan->root;
      if (root && root->kind == PlanKind::kConditional) {
        MakeNumberSteps(root, &n->conditionSteps);
      }
      return n;
    }
    case kTokBreak:
    case kTokContinue: {
      // The walker raises 0002 where they are not allowed.
      if (loops == 0 && (t->code == kTokContinue || switches == 0)) {
        return nullptr;
      }
      StatementNode* n = Node(t->code == kTokBreak ? StatementKind::kBreak
                                                   : StatementKind::kContinue,
                              t);
      Token* next = Step(t);
      if (next && next->code == kTokSemicolon) next = Step(next);
      *cursor = next;
      return n;
    }
    case kTokSemicolon:
      *cursor = Step(t);
      return Node(StatementKind::kEmpty, t);
    case kTokGoto: {
      // Its label is found once the body is read.
      StatementNode* n = Node(StatementKind::kGoto, t);
      gotos.push_back(n);
      Token* next = Step(t);
      if (next && next->code == kTokSemicolon) next = Step(next);
      *cursor = next;
      return n;
    }
    case kTokLabel:
      // Only the body's own statements: a jump into a nested statement
      // goes on there, which the walker's search does.
      if (nesting != 1) return nullptr;
      *cursor = Step(t);
      return Node(StatementKind::kLabel, t);
    case kTokBlockClose:
    case kTokElse:
    case kTokCase:
    case kTokDefault:
      return nullptr;
    default:
      return ExpressionNode(t, Expression(t, cursor));
  }
}

// Where a goto to [label] goes on, as the walker's search from the top
// finds it: the first label of the body of that name, in any case.
size_t LabelIndex(const StatementNode* body, const char* label) {
  if (!label) return kNoLabel;
  for (size_t i = 0; i < body->list.size(); i++) {
    const StatementNode* s = body->list[i];
    if (s->kind == StatementKind::kLabel &&
        EqualsIgnoreCase(label, TokenString(s->token))) {
      return i;
    }
  }
  return kNoLabel;
}

BodyPlan* Build(Context* context, FunctionRecord* function) {
  Token* open = function->code;
  if (!open || open->code != kTokBlockOpen) return nullptr;
  auto plan = std::make_unique<BodyPlan>();
  Builder builder{context, plan.get(), 0, 0, 0, {}};
  plan->body = builder.Block(open);
  if (!plan->body) return nullptr;
  for (StatementNode* jump : builder.gotos) {
    jump->target = LabelIndex(plan->body, TokenString(jump->token));
  }
  return plan.release();
}

}  // namespace

bool MakeBodyPlan(Context* context, FunctionRecord* function) {
  g_freeBodyPlan = FreeBody;
  bool shortBefore = g_planStackShort;
  g_planStackShort = false;
  BodyPlan* plan = WalkOnly() ? nullptr : Build(context, function);
  bool stackShort = g_planStackShort;
  g_planStackShort = shortBefore || stackShort;
  if (!plan && stackShort) return false;         // not kept: tried again later
  function->bodyPlan = plan ? plan : &g_walked;  // g_walked has no body
  return true;
}
