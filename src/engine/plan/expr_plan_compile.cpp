// Making plans: the expression's tokens read the way EvalExpr reads them,
// one routine here per routine there, so that the tree has the same shape
// and the same current token at every step.
#include <cstdlib>
#include <cstring>

#include "base/context.h"
#include "engine/expr_tokens.h"
#include "engine/plan/expr_plan.h"
#include "engine/stack_guard.h"
#include "frontend/token.h"
#include "values/operators.h"

using namespace expr_tokens;

namespace {

// Marks a start token whose expression is left to the evaluator.
ExprPlan g_unplanned;

// Deeper nesting is left to the evaluator, whose stack check then decides.
constexpr int kMaxDepth = 64;

// Branches of conditionals and rests after commas being read, each read by
// a reader of its own.
int g_branchNesting = 0;

}  // namespace

PlanNode::~PlanNode() {
  if (literalCopy) ReleaseVar(literalCopy);
}

namespace {

void FreePlan(ExprPlan* plan) {
  if (plan != &g_unplanned) delete plan;
}

struct Reader {
  Context* context;
  ExprPlan* plan;
  int depth;

  Token* Next(Token* t) { return NextToken(t, context); }
  Token* Position() const { return context->currentToken; }

  PlanNode* Node(PlanKind kind, uint16_t code, Token* token) {
    plan->nodes.push_back(std::make_unique<PlanNode>());
    PlanNode* n = plan->nodes.back().get();
    n->kind = kind;
    n->code = code;
    n->op = NumberOp::kNone;
    n->slot = 0;
    n->token = token;
    n->position = nullptr;
    n->leftPosition = nullptr;
    n->memberPosition = 0;
    n->memberName = MemberNameOf("", 0);
    n->left = nullptr;
    n->right = nullptr;
    n->branches[0] = nullptr;
    n->branches[1] = nullptr;
    return n;
  }

  // A branch of a conditional at [start], as EvalConditional evaluates it,
  // or the rest after a comma up to [end]: an evaluation of its own, whose
  // plan is the one the evaluator finds. The current token is left as
  // running it leaves it.
  const ExprPlan* Branch(Token* start, Token* end = nullptr) {
    if (!start || g_branchNesting >= kMaxDepth) return nullptr;
    g_branchNesting++;
    const ExprPlan* branch = PlanFor(context, start, end, false, true);
    g_branchNesting--;
    if (branch && branch->finalToken)
      context->currentToken = branch->finalToken;
    return branch;
  }

  // A constant or variable operand at [t]; the cursor is not moved.
  PlanNode* Leaf(Token* t) {
    if (t->code == kTokConstant) {
      // A literal has no name, and nothing can change it: 1704 keeps
      // assignments away, and calls are given copies.
      Var* var = TokenVar(t);
      Number number;
      if ((var->flags & kVarNameCount) == 0 && !var->isLiteral &&
          ReadNumber(var, &number)) {
        PlanNode* n = Node(PlanKind::kNumber, 0, t);
        n->number = number;
        return n;
      }
      return Node(PlanKind::kConstant, 0, t);
    }
    PlanNode* n = Node(PlanKind::kLocal, 0, t);
    n->slot = static_cast<int32_t>(t->data);
    n->position = Position();
    return n;
  }

  PlanNode* Expression(Token** cursor, Token* end, int waiting,
                       bool waitingAssign);
  PlanNode* Operand(Token** cursor, Token* end);
  PlanNode* Call(Token* t);
  PlanNode* Bind(PlanNode* left, Token** cursor, Token* end, int waiting,
                 bool waitingAssign);
  PlanNode* Binary(PlanNode* left, Token** cursor, Token* end);
  PlanNode* Bracketed(Token* open, Token* close, bool loneShortcut);
};

// As EvalExpr below an operator of level [waiting]: an operand and the
// operators that bind to it.
PlanNode* Reader::Expression(Token** cursor, Token* end, int waiting,
                             bool waitingAssign) {
  Token* t = *cursor;
  if (!t || t == end || ++depth > kMaxDepth) return nullptr;
  // Near the end of the stack the evaluator takes over and raises 8000.
  if (!StackHasRoom()) {
    g_planStackShort = true;
    return nullptr;
  }
  PlanNode* n = Operand(&t, end);
  if (n) n = Bind(n, &t, end, waiting, waitingAssign);
  depth--;
  *cursor = t;
  return n;
}

// As EvalOperand.
PlanNode* Reader::Operand(Token** cursor, Token* end) {
  Token* t = *cursor;
  PlanNode* n = nullptr;
  switch (t->code) {
    case kTokConstant:
    case kTokLocal:
      n = Leaf(t);
      break;
    case kTokGroupOpen:
      if (!t->link) return nullptr;
      n = Bracketed(t, t->link, false);
      t = t->link;
      break;
    case kTokCallOpenName:
    case kTokCallOpenFound:
      if (!t->link) return nullptr;
      n = Call(t);
      t = t->link;
      break;
    default: {
      if (!IsPrefixOperator(t->code)) return nullptr;
      // As EvalPrefix: the operand absorbs only what binds more strongly.
      PlanNode* prefix = Node(PlanKind::kPrefix, t->code, t);
      Token* operandStart = Next(t);
      prefix->left = Expression(&operandStart, end, Level(prefix->code), false);
      prefix->position = Position();
      *cursor = operandStart;
      return prefix->left ? prefix : nullptr;
    }
  }
  if (!n) return nullptr;
  *cursor = Next(t);
  return n;
}

// The expression between [open] and [close] that must end at [close], as
// EvalGrouping and EvalIndex read it; [loneShortcut] takes a lone variable
// or constant as EvalIndex does.
PlanNode* Reader::Bracketed(Token* open, Token* close, bool loneShortcut) {
  Token* t = Next(open);
  PlanNode* n;
  if (loneShortcut && t && IsVariableOrConstant(t) && PeekNext(t) == close) {
    n = Leaf(t);
    t = Next(t);
  } else {
    n = Expression(&t, close, 0, false);
  }
  if (n && t && t != close && t->code == kTokComma) {
    // As at the top of an expression: the value before the comma is
    // dropped, and the rest up to the bracket is an evaluation of its own.
    PlanNode* comma = Node(PlanKind::kComma, kTokComma, t);
    comma->left = n;
    const ExprPlan* rest = Branch(Next(t), close);
    if (!rest) return nullptr;
    comma->branches[0] = rest;
    n = comma;
    t = rest->next;
  }
  if (!n || t != close) return nullptr;
  return n;
}

// As EvalCall: the arguments up to the ")", then the call.
PlanNode* Reader::Call(Token* callToken) {
  PlanNode* call = Node(PlanKind::kCall, callToken->code, callToken);
  call->leftPosition = Position();
  Token* close = callToken->link;
  Token* t = Next(callToken);
  while (t && t != close) {
    if (t->code == kTokAssign) return nullptr;  // a forced copy or reference
    const Token* next = PeekNext(t);
    PlanNode* argument;
    if (IsVariableOrConstant(t) && next &&
        (next == close || next->code == kTokArgComma)) {
      argument = Leaf(t);
      t = Next(t);
    } else {
      argument = Expression(&t, close, 0, false);
      if (!argument || !t || (t != close && t->code != kTokArgComma)) {
        return nullptr;
      }
    }
    call->arguments.push_back(argument);
    if (t != close) t = Next(t);
  }
  if (!t) return nullptr;
  call->position = Position();
  return call;
}

// As BindOperators.
PlanNode* Reader::Bind(PlanNode* n, Token** cursor, Token* end, int waiting,
                       bool waitingAssign) {
  Token* t = *cursor;
  while (
      n && t &&
      (Level(t->code) > waiting || (t->code == kTokAssign && waitingAssign))) {
    uint16_t code = t->code;
    switch (code) {
      case kTokLogAnd:
      case kTokLogOr: {
        PlanNode* logical = Node(PlanKind::kLogical, code, t);
        logical->left = n;
        logical->leftPosition = Position();
        Token* rightStart = Next(t);
        logical->right = Expression(&rightStart, nullptr, Level(code), false);
        logical->position = Position();
        t = rightStart;
        n = logical->right ? logical : nullptr;
        break;
      }
      case kTokIndexOpen: {
        if (!t->link) return nullptr;
        PlanNode* index = Node(PlanKind::kIndex, code, t);
        index->left = n;
        index->right = Bracketed(t, t->link, true);
        index->position = Position();
        n = index->right ? index : nullptr;
        if (n) t = Next(t->link);
        break;
      }
      case kTokMember:
      case kTokIncrement:
      case kTokDecrement: {
        PlanNode* suffix =
            Node(code == kTokMember ? PlanKind::kMember : PlanKind::kPostfix,
                 code, t);
        suffix->left = n;
        if (const char* name = code == kTokMember ? TokenString(t) : nullptr) {
          suffix->memberName = MemberNameOf(name, std::strlen(name));
        }
        suffix->position = Position();
        n = suffix;
        t = Next(t);
        break;
      }
      case kTokQuestion: {
        // As EvalConditional; the second branch takes the rest, so the
        // loop ends after it.
        PlanNode* conditional = Node(PlanKind::kConditional, code, t);
        conditional->left = n;
        conditional->leftPosition = Position();
        const ExprPlan* first = Branch(Next(t));
        if (!first || !first->next || first->next->code != kTokCondColon) {
          return nullptr;
        }
        const ExprPlan* second = Branch(Next(first->next));
        if (!second) return nullptr;
        conditional->branches[0] = first;
        conditional->branches[1] = second;
        t = second->next;
        n = conditional;
        break;
      }
      default:
        if (Level(code) == kLevelUnary) {
          *cursor = t;
          return n;
        }
        n = Binary(n, &t, end);
        break;
    }
  }
  *cursor = t;
  return n;
}

// As EvalBinary with PushLoneOperand.
PlanNode* Reader::Binary(PlanNode* left, Token** cursor, Token* end) {
  Token* op = *cursor;
  uint16_t code = op->code;
  PlanNode* n = Node(
      (code >> 8) == 0x01 ? PlanKind::kAssign : PlanKind::kBinary, code, op);
  n->left = left;
  n->op = n->kind == PlanKind::kBinary ? NumberOpOf(code)
          : code == kTokAssign         ? NumberOp::kNone
                                       : NumberOpOf(PlainOperator(code));
  Token* t = Next(op);
  if (!t || (code == kTokAssign && t->code == kTokBlockOpen)) return nullptr;
  if (IsVariableOrConstant(t)) {
    Token* next = Next(t);
    if (next && Level(next->code) <= Level(code) &&
        !(next->code == kTokAssign && code == kTokAssign)) {
      n->right = Leaf(t);
      t = next;
    }
  }
  if (!n->right) {
    n->right = Expression(&t, end, Level(code), code == kTokAssign);
    if (!n->right) return nullptr;
  }
  n->position = Position();
  *cursor = t;
  return n;
}

ExprPlan* Compile(Context* context, Token* start, Token* end, bool eatSemicolon,
                  bool allowComma) {
  auto plan = std::make_unique<ExprPlan>();
  plan->end = end;
  plan->mode = PlanMode(eatSemicolon, allowComma);
  Reader reader{context, plan.get(), 0};
  Token* t = start;
  plan->root = reader.Expression(&t, end, 0, false);
  if (!plan->root) return nullptr;
  if (t && t->code == kTokComma && allowComma) {
    // As EvalExpr: the value so far is dropped, and the rest is an
    // evaluation of its own.
    PlanNode* comma = reader.Node(PlanKind::kComma, kTokComma, t);
    comma->left = plan->root;
    const ExprPlan* rest = reader.Branch(reader.Next(t), end);
    if (!rest) return nullptr;
    comma->branches[0] = rest;
    plan->root = comma;
    t = rest->next;
  }
  if (eatSemicolon && t && t->code == kTokSemicolon) t = reader.Next(t);
  plan->next = t;
  plan->finalToken = context->currentToken;
  return plan.release();
}

}  // namespace

bool g_planStackShort = false;

bool WalkOnly() {
  static const bool walk = [] {
    const char* value = std::getenv("TAVRO_WALK");
    return value && *value;
  }();
  return walk;
}

ExprPlan* MakePlan(Context* context, Token* start, Token* end,
                   bool eatSemicolon, bool allowComma) {
  g_freeExprPlan = FreePlan;
  if (WalkOnly()) {
    start->plan = &g_unplanned;
    return start->plan;
  }
  // Read with no current token, so that a step taken before the reading
  // moved records null: "whatever the evaluation started with".
  Token* current = context->currentToken;
  context->currentToken = nullptr;
  bool shortBefore = g_planStackShort;
  g_planStackShort = false;
  ExprPlan* plan = Compile(context, start, end, eatSemicolon, allowComma);
  context->currentToken = current;
  if (plan) {
    // Every node's shape first: a routine is picked by its operands'.
    for (auto& n : plan->nodes) {
      n->readsOnly = ReadsOnly(n.get());
      n->elementMember = ElementMemberShape(n.get());
    }
    for (auto& n : plan->nodes) {
      MarkStoreElement(n.get());
      n->run = RunnerFor(n.get());
      n->dropped = DroppedRunnerFor(n.get());
    }
    UseNumberSteps(plan);
    plan->truth = TruthRunnerFor(plan->root);
  }
  bool stackShort = g_planStackShort;
  g_planStackShort = shortBefore || stackShort;
  if (!plan) {
    if (stackShort) return &g_unplanned;  // not kept: tried again later
    plan = &g_unplanned;                  // its mode matches no evaluation
  }
  start->plan = plan;
  return plan;
}
