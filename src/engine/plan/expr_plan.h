// Prepared expressions. The first time an expression is evaluated its
// tokens are read once more, the way the evaluator reads them, into a small
// tree; later evaluations run the tree. Numbers then pass between operators
// without temporaries, and nothing is looked up or stepped over again.
//
// The tree keeps what the evaluator would do, step for step: operands are
// read when their operator runs, every operator that can fail goes through
// the same routine, and the current token (which positions messages and
// which a called function starts from) is set to the one the evaluator
// would be standing on. Expressions with forms the tree does not cover
// ("= {...}", "=" before an argument, nesting deeper than the reader goes)
// are left to the walker.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/context.h"
#include "engine/eval_stack.h"
#include "engine/library_records.h"
#include "engine/plan/int_shortcuts.h"
#include "engine/register_args.h"
#include "values/number.h"
#include "values/structure.h"
#include "values/var.h"

struct Context;
struct EvalStack;
struct Token;

#include "frontend/token.h"

enum class PlanKind : uint8_t {
  kNumber,       // an int or float literal: its value
  kConstant,     // another constant, or a global: the token's Var
  kLocal,        // a parameter or local slot
  kBinary,       // an arithmetic, bitwise or comparison operator
  kAssign,       // = and op=
  kLogical,      // && and ||
  kPrefix,       // ! ~ unary + and - and prefix ++ and --
  kPostfix,      // postfix ++ and --
  kIndex,        // left [ right ]
  kMember,       // left . name
  kCall,         // a function call with its arguments
  kConditional,  // left ? : with the plans of its two branches
  kComma,        // left , with the plan of the rest
};

struct ExprPlan;
struct PlanNode;
struct PlanValue;

// Plan routines are called through pointers.
#define PLAN_ROUTINE REGISTER_ARGS

// The routine that runs a node of its kind (and, for operators on numbers,
// of its operator), picked once when the plan is made.
using PlanRunner = PLAN_ROUTINE bool (*)(const PlanNode* n, Context* context,
                                         PlanValue* out);

struct PlanNode {
  PlanRunner run;
  PlanRunner dropped;  // the routine when the node's value is dropped
  PlanKind kind;
  uint16_t code;    // the operator's token code
  NumberOp op;      // kBinary, kAssign: the operator on numbers (kNone for =)
  int32_t slot;     // kLocal
  Number number;    // kNumber
  Token* token;     // the constant, call, or member token
  Token* position;  // current token when the node's step runs, or
                    // null: the one the evaluation started with
  Token* leftPosition;  // kLogical: where the left truth is taken;
                        // kCall: where the function is looked up
  // kMember: where in its structure the member was found last, and its
  // name (an empty text when the token has none).
  mutable uint32_t memberPosition;
  MemberName memberName;
  // Running the node changes no variable and calls nothing: what an
  // operand read before it saw is still so afterwards.
  bool readsOnly = false;
  // kMember: a[i].x for a local or global a and a local i, read in place
  // when the element and member are there.
  bool elementMember = false;
  // Such a node read by the right side of a store into such a member, of
  // the same array at the same index: with only reads between, its
  // element is the store's.
  bool storeElement = false;
  // kConstant of a string literal passed to a function: the copy back from
  // its last call, untouched, kept for the next one (released with the
  // node).
  mutable Var* literalCopy = nullptr;
  // kCall: the quick handler of the library function it calls, kept once
  // the call has found the function (a found call keeps its function) and
  // its argument count passed.
  mutable VekQuickHandler quick = nullptr;
  PlanNode* left;   // the operand, the left operand or the array
  PlanNode* right;  // the right operand or the index
  std::vector<PlanNode*> arguments;
  // kConditional: each branch is an evaluation of its own, with the plan
  // its first token keeps; kComma: so is the rest after the ",".
  const ExprPlan* branches[2];
  // An expression on numbers told in one pass (see int_shortcuts.h), and
  // the node's own routine for when it cannot be.
  std::vector<NumberStep> numberSteps;
  PlanRunner general = nullptr;

  PlanNode() = default;
  PlanNode(const PlanNode&) = delete;
  PlanNode& operator=(const PlanNode&) = delete;
  ~PlanNode();
};

struct ExprPlan {
  PlanNode* root;
  // The evaluation this plan stands for: its end token and kModeUsable
  // with kModeEatSemicolon and kModeAllowComma.
  Token* end;
  uint8_t mode;
  Token* next;        // where the cursor is left
  Token* finalToken;  // the current token afterwards (null: unchanged)
  // The root's routine when only its truth is taken (a condition): an
  // element or member there gives its number with no handle made.
  PlanRunner truth;
  std::vector<std::unique_ptr<PlanNode>> nodes;
};

constexpr uint8_t kModeUsable = 0x01;
constexpr uint8_t kModeEatSemicolon = 0x02;
constexpr uint8_t kModeAllowComma = 0x04;

inline uint8_t PlanMode(bool eatSemicolon, bool allowComma) {
  return static_cast<uint8_t>(kModeUsable |
                              (eatSemicolon ? kModeEatSemicolon : 0) |
                              (allowComma ? kModeAllowComma : 0));
}

// Whether [n] and its operands only read (set once the plan is made).
bool ReadsOnly(const PlanNode* n);
// Whether [n] is a[i].x for a local or global a and a local i (the same).
bool ElementMemberShape(const PlanNode* n);
// Whether the nodes [a] and [b] of that shape name the same array at the
// same index.
bool SameElement(const PlanNode* a, const PlanNode* b);
// Marks the reads of [n]'s target's element, when [n] stores into an
// element's member (set once every node's shape is).
void MarkStoreElement(PlanNode* n);

// The routine for [n], whose fields are all set.
PlanRunner RunnerFor(const PlanNode* n);
// The routine for [n] as a statement of its own, whose value is dropped;
// [n]'s routine is set.
PlanRunner DroppedRunnerFor(const PlanNode* n);

// Gives the nodes of [plan] that are expressions on numbers, and
// assignments of such to locals, the routine that tells them in one pass;
// the nodes' own routines are set.
void UseNumberSteps(ExprPlan* plan);

// The routine for [plan]'s root when only its truth is taken; the root's
// routine is set.
PlanRunner TruthRunnerFor(const PlanNode* root);

// Whether [plan] is such an assignment to a local.
bool StoresNumbers(const ExprPlan* plan);
// Does the assignment [n] of such a plan in place, its value unused;
// false, with nothing changed, when its own routine must run it.
REGISTER_ARGS bool StoreNumbersInPlace(const PlanNode* n, Context* context);

// Whether [plan] is a store of a number into a member of an element
// (a[i].x op= a[i].y + 1) that StoreMemberInPlace may do in place, as
// StoreNumbersInPlace does.
bool StoresMember(const ExprPlan* plan);
REGISTER_ARGS bool StoreMemberInPlace(const PlanNode* n, Context* context);

// True when TAVRO_WALK is set (to anything but empty): nothing is
// prepared and every evaluation walks the tokens, so that the two ways can
// be compared.
bool WalkOnly();

// Set when a plan was declined for want of machine stack. Such a decline
// is not kept (the code is prepared when it runs with room again), and a
// builder that reads the flag after its own reading passes it on.
extern bool g_planStackShort;

// Reads the expression at [start] into its plan, or marks it as left to
// the evaluator; the token keeps the result unless the stack ran short.
ExprPlan* MakePlan(Context* context, Token* start, Token* end,
                   bool eatSemicolon, bool allowComma);

// The plan for the expression at [start] evaluated with these arguments
// at the bottom of a stack (no operator waiting): made on first use, null
// when the expression is left to the evaluator.
inline ExprPlan* PlanFor(Context* context, Token* start, Token* end,
                         bool eatSemicolon, bool allowComma) {
  ExprPlan* plan = start->plan;
  if (!plan) plan = MakePlan(context, start, end, eatSemicolon, allowComma);
  return plan->end == end && plan->mode == PlanMode(eatSemicolon, allowComma)
             ? plan
             : nullptr;
}

// A value a plan computed: a number held in place, or a Var with the
// ownership a stack item would give it.
struct PlanValue {
  Var* var;      // null: the number in [number]
  uint8_t kind;  // the StackKind of [var]
  Number number;
};

inline void ReleasePlanValue(PlanValue* value) {
  Var* var = value->var;
  if (!var) return;
  if (value->kind == kStackOwnedVar) ReleaseTemp(var);
  value->var = nullptr;
}

// Moves the cursor and the current token past the expression of [plan].
inline void LeavePlan(Context* context, const ExprPlan* plan, Token** cursor) {
  *cursor = plan->next;
  if (plan->finalToken) context->currentToken = plan->finalToken;
}

// Runs the root of [plan] by [run] into [out] and moves the cursor and the
// current token past the expression. False after an error or an exit
// (nothing held then).
inline bool RunPlanBy(PlanRunner run, Context* context, const ExprPlan* plan,
                      PlanValue* out, Token** cursor) {
  bool ok = run(plan->root, context, out);
  LeavePlan(context, plan, cursor);
  if (ok && context->state == kStateNone) return true;
  if (ok) ReleasePlanValue(out);
  return false;
}

// Runs [plan] into [out] so.
inline bool RunPlanValue(Context* context, const ExprPlan* plan, PlanValue* out,
                         Token** cursor) {
  return RunPlanBy(plan->root->run, context, plan, out, cursor);
}

// The same for a value taken only for its truth.
inline bool RunPlanTruth(Context* context, const ExprPlan* plan, PlanValue* out,
                         Token** cursor) {
  return RunPlanBy(plan->truth, context, plan, out, cursor);
}

// The number [value] holds, when it is an int or float scalar.
inline bool PlanValueNumber(PlanValue* value, Number* out) {
  if (!value->var) {
    CopyNumber(out, value->number);
    return true;
  }
  return ReadNumber(value->var, out);
}

// The number of the local or parameter [n] names, when it is made and is
// an int or float scalar; an int argument is read where it lies. In line:
// every operand that names a variable starts here.
[[gnu::always_inline]] inline bool LocalNumber(const PlanNode* n,
                                               Context* context, Number* out) {
  int32_t slot = n->slot;
  if (slot >= 0) {
    Var* var = context->locals[slot];
    return var && ReadNumber(var, out);
  }
  uint32_t k = static_cast<uint32_t>(-1 - slot);
  if (k >= context->argc) return false;
  const StackSlot* item = StackItemFromBottom(context->args, k);
  if (item->kind == kStackIntArgument) {
    SetIntNumber(out, IntArgumentValue(item));
    return true;
  }
  return ReadNumber(reinterpret_cast<Var*>(item->operand), out);
}

// Runs [plan] as an expression statement, whose value is dropped: a call
// at its root is told so and makes none. False after an error or exit.
REGISTER_ARGS bool RunPlanDropped(Context* context, const ExprPlan* plan,
                                  Token** cursor);

bool PlanValueTruthOfVar(Context* context, PlanValue* value, bool* truth);

// The truth of the value as a condition takes it; false after raising an
// error. The value is released.
inline bool PlanValueTruth(Context* context, PlanValue* value, bool* truth) {
  Number n;
  if (!PlanValueNumber(value, &n)) {
    return PlanValueTruthOfVar(context, value, truth);
  }
  *truth = NumberTruth(n);
  ReleasePlanValue(value);
  return true;
}

// Pushes the value onto [stack] as the evaluator would have left it there.
void PushPlanValue(EvalStack* stack, PlanValue* value);

// Runs [plan] as EvalExpr would: pushes the value onto [stack] (a
// placeholder when not [exec]) and moves the cursor past the expression.
bool RunPlan(Context* context, const ExprPlan* plan, EvalStack* stack,
             Token** cursor, bool exec);
