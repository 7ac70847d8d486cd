// Running plans. A value is either a number held in place, or a Var with
// the ownership a stack item would give it; numbers become temporaries
// only where a Var is needed (a general operator routine, an argument, the
// result left on the stack).
#include <cstring>

#include "base/context.h"
#include "base/errors.h"
#include "base/messages.h"
#include "engine/access_rules.h"
#include "engine/call.h"
#include "engine/call_frame.h"
#include "engine/eval_stack.h"
#include "engine/library_records.h"
#include "engine/literal_copies.h"
#include "engine/plan/element_reads.h"
#include "engine/plan/expr_plan.h"
#include "engine/walk/eval_expr.h"
#include "frontend/function_record.h"
#include "frontend/token.h"
#include "values/array_span.h"
#include "values/number.h"
#include "values/operators.h"
#include "values/structure.h"
#include "values/var.h"

namespace {

inline void SetNumber(PlanValue* v, const Number& n) {
  v->var = nullptr;
  CopyNumber(&v->number, n);
}

inline void SetVar(PlanValue* v, Var* var, uint8_t kind) {
  v->var = var;
  v->kind = kind;
}

// The Var a general routine is given; a number becomes a temporary.
Var* Boxed(PlanValue* v) {
  if (!v->var) {
    SetVar(v, NewNumberTemp(v->number), kStackOwnedVar);
  }
  return v->var;
}

// Pushes [v] onto [stack] as the evaluator would have left it there.
void PushValue(EvalStack* stack, PlanValue* v) {
  Var* var = Boxed(v);
  PushVar(stack, var, static_cast<StackKind>(v->kind));
}

// EnsureIndex with the common case, nothing to grow, in line.
[[gnu::always_inline]] inline void GrowTo(VarData* data, int32_t index) {
  if (!ContainsIndex(data, index)) Ensure(data, index, 1, false);
}

inline void At(Context* context, Token* position) {
  if (position) context->currentToken = position;
}

// = or op= of a number into the place [slot] of a number of [type], as the
// routines would store it; false, nothing written, when the general
// routine is needed.
[[gnu::always_inline]] inline bool StoreAt(const PlanNode* n, uint8_t type,
                                           void* slot, const Number& from) {
  // [from] was just written field by field: reading it whole would wait
  // for those writes to reach memory, so it is read by its fields.
  if (n->code == kTokAssign) {
    if (from.type == kTypeInt && type == kTypeInt) {
      std::memcpy(slot, &from.value.i, sizeof from.value.i);
    } else if (from.type == kTypeFloat && type == kTypeFloat) {
      std::memcpy(slot, &from.value.f, sizeof from.value.f);
    } else {
      ConvertScalar(from.type, &from.value, type, slot);
    }
    return true;
  }
  if (type == kTypeByte) return false;
  if (type == kTypeInt && from.type == kTypeInt) {
    int32_t a, r;
    std::memcpy(&a, slot, sizeof a);
    if (!IntOperation(n->op, a, from.value.i, &r)) return false;
    std::memcpy(slot, &r, sizeof r);
    return true;
  }
  // A float's arithmetic, as NumberOperation does it, in line.
  if (type == kTypeFloat &&
      (n->op == NumberOp::kAdd || n->op == NumberOp::kSub ||
       n->op == NumberOp::kMul)) {
    double a;
    std::memcpy(&a, slot, sizeof a);
    const double b = AsDouble(from);
    const double r = n->op == NumberOp::kAdd   ? a + b
                     : n->op == NumberOp::kSub ? a - b
                                               : a * b;
    std::memcpy(slot, &r, sizeof r);
    return true;
  }
  Number value;
  if (!NumberOperation(n->op, NumberAt(type, slot), from, &value)) {
    return false;
  }
  ConvertScalar(value.type, &value.value, type, slot);
  return true;
}

// StoreAt into the number [dst] denotes.
bool StoreNumber(const PlanNode* n, Var* dst, const Number& from) {
  VarData* data = dst->data;
  if (!data || !IsNumericType(data->type) || !IsAddressable(dst)) return false;
  void* slot;
  if (!IsElementHandle(dst)) {
    if (data->dims != 0) return false;
    slot = &data->value;
  } else {
    if (data->dims != 1) return false;
    EnsureIndex(data, dst->index);
    slot = ElementAddress(data, dst->index);
  }
  if (!StoreAt(n, data->type, slot, from)) return false;
  if (IsElementHandle(dst) && data->isString) KeepTerminated(data);
  return true;
}

inline bool Run(const PlanNode* n, Context* context, PlanValue* out) {
  return n->run(n, context, out);
}

// A local variable the node names that is already made, without a call;
// null otherwise.
inline Var* MadeLocal(const PlanNode* n, Context* context) {
  int32_t slot = n->slot;
  if (slot >= 0) return context->locals[slot];
  uint32_t k = static_cast<uint32_t>(-1 - slot);
  return k < context->argc ? ArgumentVar(context->args, k) : nullptr;
}

PLAN_ROUTINE bool RunNumber(const PlanNode* n, Context*, PlanValue* out) {
  SetNumber(out, n->number);
  return true;
}

PLAN_ROUTINE bool RunConstant(const PlanNode* n, Context*, PlanValue* out) {
  SetVar(out, TokenVar(n->token), kStackBorrowed);
  return true;
}

// Constants and locals already made are read here, without a call.
inline bool RunNode(const PlanNode* n, Context* context, PlanValue* out) {
  if (n->kind == PlanKind::kNumber) return RunNumber(n, context, out);
  if (n->kind == PlanKind::kConstant) return RunConstant(n, context, out);
  if (n->kind == PlanKind::kLocal) {
    if (Var* var = MadeLocal(n, context)) {
      SetVar(out, var, kStackOwnedItem);
      return true;
    }
  }
  return Run(n, context, out);
}

// Out of line, so that ValueOf stays a light step for every operand.
[[gnu::noinline]] bool IndexValue(const PlanNode* n, Context* context,
                                  PlanValue* out);
[[gnu::noinline]] bool MemberValue(const PlanNode* n, Context* context,
                                   PlanValue* out);

// What the value of an assignment is taken for: nothing (a statement of
// its own), or the left operand itself.
enum class Wanted : uint8_t { kNothing, kVar };
// An assignment of a right side that only reads to an element, a row's
// element or an element's member of a named array: a number is stored
// where it goes. Its node runs RunStore.
[[gnu::noinline]] bool AssignFor(const PlanNode* n, Context* context,
                                 PlanValue* out, Wanted wanted);
PLAN_ROUTINE bool RunStore(const PlanNode* n, Context* context, PlanValue* out);

// [n] evaluated for its value alone (an operand of an operator, an index,
// a truth): an element or member holding an int or float gives the number
// with no handle made for it.
[[gnu::always_inline]] inline bool ValueOf(const PlanNode* n, Context* context,
                                           PlanValue* out) {
  if (n->kind == PlanKind::kIndex) return IndexValue(n, context, out);
  if (n->kind == PlanKind::kMember && n->left->kind == PlanKind::kIndex) {
    return MemberValue(n, context, out);
  }
  return RunNode(n, context, out);
}

PLAN_ROUTINE bool RunLocal(const PlanNode* n, Context* context,
                           PlanValue* out) {
  // A parameter that was not passed raises 1404 where the evaluator stands.
  if (n->slot < 0 && !MadeLocal(n, context)) At(context, n->position);
  Var* var = LocalSlot(context, n->slot);
  if (!var) return false;
  SetVar(out, var, kStackOwnedItem);
  return true;
}

// The general routine of the node's operator, with a temporary for the
// result (an assignment's value stays its left operand), as the evaluator
// applies it.
[[gnu::noinline]] bool ByRoutine(const PlanNode* n, Context* context,
                                 PlanValue* out, PlanValue* right) {
  Var* operand = Boxed(out);
  Var* second = right ? Boxed(right) : nullptr;
  Var* result = n->kind == PlanKind::kAssign ? nullptr : NewTemp();
  At(context, n->position);
  bool ok;
  if (n->kind == PlanKind::kPostfix) {
    ok = PostIncrement(context, operand, n->code == kTokIncrement ? 1 : -1,
                       result);
  } else {
    ok = ApplyOperator(context, n->code, second ? operand : nullptr,
                       second ? second : operand, result);
  }
  if (right) ReleasePlanValue(right);
  if (result || !ok) ReleasePlanValue(out);
  if (!ok) {
    if (result) ReleaseTemp(result);
    if (n->kind == PlanKind::kPrefix) {
      RaiseErrorIfNone(context, 0);
    } else {
      RaiseError(context, 0);
    }
    return false;
  }
  if (result) SetVar(out, result, kStackOwnedVar);
  return true;
}

// [out] holds the left operand; the right one is evaluated into [right].
bool RunOperands(const PlanNode* n, Context* context, PlanValue* out,
                 PlanValue* right) {
  if (!RunNode(n->left, context, out)) return false;
  if (RunNode(n->right, context, right)) return true;
  ReleasePlanValue(out);
  return false;
}

// The same for operands taken for their values only. The left one is read
// at once only when the right one cannot change it.
[[gnu::always_inline]] inline bool ValueOperands(const PlanNode* n,
                                                 Context* context,
                                                 PlanValue* out,
                                                 PlanValue* right) {
  const bool early = n->right->readsOnly;
  if (!(early ? ValueOf(n->left, context, out)
              : RunNode(n->left, context, out))) {
    return false;
  }
  if (ValueOf(n->right, context, right)) return true;
  ReleasePlanValue(out);
  return false;
}

// Both operands evaluated in order, into [out] and [right].
[[gnu::always_inline]] inline bool EvaluateOperands(const PlanNode* n,
                                                    Context* context,
                                                    PlanValue* out,
                                                    PlanValue* right) {
  if (n->right->kind != PlanKind::kNumber) {
    return ValueOperands(n, context, out, right);
  }
  // A literal on the right is taken as it is, after the left side.
  if (!ValueOf(n->left, context, out)) return false;
  SetNumber(right, n->right->number);
  return true;
}

// The operator on evaluated operands: on numbers here, else by the
// general routine.
[[gnu::noinline]] bool ApplyBinary(const PlanNode* n, Context* context,
                                   PlanValue* out, PlanValue* right) {
  Number a, b, r;
  if (PlanValueNumber(out, &a) && PlanValueNumber(right, &b) &&
      NumberOperation(n->op, a, b, &r)) {
    ReleasePlanValue(out);
    ReleasePlanValue(right);
    SetNumber(out, r);
    return true;
  }
  return ByRoutine(n, context, out, right);
}

// Both operands evaluated, then the operator: the routine of an operator
// that is none on numbers, and what the others fall back on.
[[gnu::noinline]] PLAN_ROUTINE bool RunBinaryOperands(const PlanNode* n,
                                                      Context* context,
                                                      PlanValue* out) {
  PlanValue right;
  if (!EvaluateOperands(n, context, out, &right)) return false;
  return ApplyBinary(n, context, out, &right);
}

// The int or float of a present member, as PresentElementMember finds it.
[[gnu::always_inline]] inline bool PresentMemberNumber(const PlanNode* n,
                                                       Context* context,
                                                       Number* out) {
  VarData* storage;
  const Var* member = PresentElementMember(n, context, &storage);
  return member && MemberNumber(member, out);
}

// What an operator's node knows of an operand when the plan is made: an
// int literal, a local or parameter, another literal, an elementMember
// node, or another step of its own that must be evaluated.
enum class Operand : uint8_t { kAny, kInt, kLocal, kMember, kStep };

Operand OperandOf(const PlanNode* n) {
  if (n->kind == PlanKind::kNumber) {
    return n->number.type == kTypeInt ? Operand::kInt : Operand::kAny;
  }
  if (n->elementMember) return Operand::kMember;
  return n->kind == PlanKind::kLocal ? Operand::kLocal : Operand::kStep;
}

// The number a literal, or a variable already made that holds one, has:
// an operand read without evaluating anything, its shape known or not.
template <Operand shape>
[[gnu::always_inline]] inline bool ShapedNumber(const PlanNode* n,
                                                Context* context, Number* out) {
  if constexpr (shape == Operand::kInt) {
    SetIntNumber(out, n->number.value.i);
    return true;
  } else if constexpr (shape == Operand::kLocal) {
    return LocalNumber(n, context, out);
  } else if constexpr (shape == Operand::kMember) {
    // The current token goes where reading the member would leave it.
    if (!PresentMemberNumber(n, context, out)) return false;
    At(context, n->position);
    return true;
  } else {
    if (n->kind == PlanKind::kNumber) {
      *out = n->number;
      return true;
    }
    return n->kind == PlanKind::kLocal &&
           ShapedNumber<Operand::kLocal>(n, context, out);
  }
}

// Two such operands, the commonest case, are read in place: reading them
// has no effect that could come between. Each operator, and each shape of
// operands it commonly has, has its own copy, with the operation on two
// ints inline.
template <NumberOp op, Operand left, Operand right>
PLAN_ROUTINE bool RunBinaryBy(const PlanNode* n, Context* context,
                              PlanValue* out) {
  Number a, b;
  if (ShapedNumber<left>(n->left, context, &a) &&
      ShapedNumber<right>(n->right, context, &b)) {
    int32_t r;
    if (a.type == kTypeInt && b.type == kTypeInt) {
      if (IntOperation(op, a.value.i, b.value.i, &r)) {
        SetNumber(out, IntNumber(r));
        return true;
      }
    } else if (NumberOperation(op, a, b, &out->number)) {
      out->var = nullptr;
      return true;
    }
  }
  return RunBinaryOperands(n, context, out);
}

// Whether the local or parameter [n] names is made or passed: it can then
// be read later in place, with nothing raised and no Var made for an int
// argument.
inline bool LocalIsMade(const PlanNode* n, Context* context) {
  int32_t slot = n->slot;
  if (slot >= 0) return context->locals[slot] != nullptr;
  return static_cast<uint32_t>(-1 - slot) < context->argc;
}

// [a] and [b] met by the operator into [out], two ints inline; false when
// the general routine must apply it.
template <NumberOp op>
inline bool NumbersMeet(const Number& a, const Number& b, PlanValue* out) {
  Number r;
  if (a.type == kTypeInt && b.type == kTypeInt) {
    if (!IntOperation(op, a.value.i, b.value.i, &r.value.i)) return false;
    r.type = kTypeInt;
  } else if (!NumberOperation(op, a, b, &r)) {
    return false;
  }
  SetNumber(out, r);
  return true;
}

// Operands of which one at least is a step of its own: both are evaluated,
// as RunBinaryOperands does, and two numbers meet inline. A made local
// beside the step is read in place once the step has run: the operator
// would read its value only then anyway.
template <NumberOp op>
PLAN_ROUTINE bool RunBinaryOfSteps(const PlanNode* n, Context* context,
                                   PlanValue* out) {
  PlanValue right;
  Number a, b;
  if (n->left->kind == PlanKind::kLocal && LocalIsMade(n->left, context)) {
    if (!ValueOf(n->right, context, &right)) return false;
    if (!right.var && LocalNumber(n->left, context, &a) &&
        NumbersMeet<op>(a, right.number, out)) {
      return true;
    }
    SetVar(out, MadeLocal(n->left, context), kStackOwnedItem);
    return ApplyBinary(n, context, out, &right);
  }
  if (n->right->kind == PlanKind::kLocal) {
    if (!ValueOf(n->left, context, out)) return false;
    if (!out->var && LocalNumber(n->right, context, &b) &&
        NumbersMeet<op>(out->number, b, out)) {
      return true;
    }
    if (!RunNode(n->right, context, &right)) {
      ReleasePlanValue(out);
      return false;
    }
    return ApplyBinary(n, context, out, &right);
  }
  if (!EvaluateOperands(n, context, out, &right)) return false;
  if (!out->var && !right.var &&
      NumbersMeet<op>(out->number, right.number, out)) {
    return true;
  }
  return ApplyBinary(n, context, out, &right);
}

template <NumberOp op>
PlanRunner ShapedBinaryRunner(Operand left, Operand right) {
  // A member beside an int literal, a local or another such member is
  // read in place as they are.
  if (left == Operand::kMember || right == Operand::kMember) {
    if (left == Operand::kMember && right == Operand::kInt) {
      return RunBinaryBy<op, Operand::kMember, Operand::kInt>;
    }
    if (left == Operand::kMember && right == Operand::kLocal) {
      return RunBinaryBy<op, Operand::kMember, Operand::kLocal>;
    }
    if (left == Operand::kLocal && right == Operand::kMember) {
      return RunBinaryBy<op, Operand::kLocal, Operand::kMember>;
    }
    if (left == Operand::kMember && right == Operand::kMember) {
      return RunBinaryBy<op, Operand::kMember, Operand::kMember>;
    }
    return RunBinaryOfSteps<op>;
  }
  if (left == Operand::kStep || right == Operand::kStep) {
    return RunBinaryOfSteps<op>;
  }
  if (left == Operand::kLocal && right == Operand::kInt) {
    return RunBinaryBy<op, Operand::kLocal, Operand::kInt>;
  }
  if (left == Operand::kLocal && right == Operand::kLocal) {
    return RunBinaryBy<op, Operand::kLocal, Operand::kLocal>;
  }
  if (left == Operand::kInt && right == Operand::kLocal) {
    return RunBinaryBy<op, Operand::kInt, Operand::kLocal>;
  }
  return RunBinaryBy<op, Operand::kAny, Operand::kAny>;
}

// "=" of a defined array that is no literal to a place that can be
// assigned passes every check of the operator's routine, which then only
// assigns.
inline bool ArrayAssignable(Var* left, Var* right) {
  return left && right && !right->isLiteral && IsDefinedQuiet(right) &&
         EffectiveDims(right) >= 1 && IsAddressable(left);
}

// That assignment, as the routine makes it.
[[gnu::noinline]] bool AssignArrayValue(const PlanNode* n, Context* context,
                                        PlanValue* out, PlanValue* right) {
  At(context, n->position);
  const bool ok = Assign(out->var, context, right->var);
  ReleasePlanValue(right);
  if (ok) return true;
  ReleasePlanValue(out);
  RaiseError(context, 0);
  return false;
}

// StoreNumber, with a plain variable of the value's type, or an int one
// under an int op=, done in line.
[[gnu::always_inline]] inline bool StoreLocalNumber(const PlanNode* n, Var* var,
                                                    const Number& b) {
  VarData* data = var->data;
  if (data && (var->flags & kVarElement) == 0 && data->dims == 0 &&
      IsAddressable(var) && data->type == b.type) {
    if (n->code == kTokAssign) {
      if (b.type == kTypeInt) {
        data->value.i = b.value.i;
      } else {
        data->value.f = b.value.f;
      }
      return true;
    }
    if (b.type == kTypeInt &&
        IntOperation(n->op, data->value.i, b.value.i, &data->value.i)) {
      return true;
    }
  }
  return StoreNumber(n, var, b);
}

// The assignment once [out] holds its left operand; the value is the left
// operand itself.
bool AssignOperands(const PlanNode* n, Context* context, PlanValue* out) {
  PlanValue right;
  if (!ValueOf(n->right, context, &right)) {
    ReleasePlanValue(out);
    return false;
  }
  Number b;
  if (out->var && PlanValueNumber(&right, &b) &&
      StoreLocalNumber(n, out->var, b)) {
    ReleasePlanValue(&right);
    return true;
  }
  if (n->code == kTokAssign && ArrayAssignable(out->var, right.var)) {
    return AssignArrayValue(n, context, out, &right);
  }
  return ByRoutine(n, context, out, &right);
}

PLAN_ROUTINE bool RunAssign(const PlanNode* n, Context* context,
                            PlanValue* out) {
  return RunNode(n->left, context, out) && AssignOperands(n, context, out);
}

// An expression on numbers told in one pass; when it cannot be (a leaf
// holds no number, an operator needs its checks), nothing has changed and
// the node's own routine runs it from the start.
PLAN_ROUTINE bool RunNumbers(const PlanNode* n, Context* context,
                             PlanValue* out) {
  Token* current = context->currentToken;
  if (RunNumberSteps(n->numberSteps.data(),
                     static_cast<uint32_t>(n->numberSteps.size()), context,
                     &out->number)) {
    out->var = nullptr;
    return true;
  }
  context->currentToken = current;
  return n->general(n, context, out);
}

// = or op= of an expression on numbers to a local already made that holds
// a number: stored in place, as AssignOperands would store it.
PLAN_ROUTINE bool RunAssignNumbers(const PlanNode* n, Context* context,
                                   PlanValue* out) {
  if (StoreNumbersInPlace(n, context)) {
    SetVar(out, context->locals[n->left->slot], kStackOwnedItem);
    return true;
  }
  return n->general(n, context, out);
}

// Whether [n] is worth telling in one pass: a single operator on two
// leaves, or on present members, has routines of its own.
constexpr size_t kFewestNumberSteps = 3;

inline bool ShapedOperand(const PlanNode* n) {
  return n->kind == PlanKind::kNumber || n->kind == PlanKind::kLocal ||
         n->kind == PlanKind::kConstant || n->elementMember;
}

inline bool ShapedBinary(const PlanNode* n) {
  return n->kind == PlanKind::kBinary && ShapedOperand(n->left) &&
         ShapedOperand(n->right);
}

inline bool ReadsMember(const PlanNode* n) {
  return n->left->elementMember || n->right->elementMember;
}

// A truth of two such operators of which one reads a present member
// (a[i].x < 0 || a[i].x > m) is told as fast by their routines.
inline bool WorthNumberSteps(const PlanNode* n) {
  if (n->numberSteps.size() < kFewestNumberSteps || ShapedBinary(n)) {
    return false;
  }
  return !(n->kind == PlanKind::kLogical && ShapedBinary(n->left) &&
           ShapedBinary(n->right) &&
           (ReadsMember(n->left) || ReadsMember(n->right)));
}

void UseNumberStepsUnder(PlanNode* n) {
  if (!n) return;
  if (n->kind == PlanKind::kAssign && n->left->kind == PlanKind::kLocal &&
      n->left->slot >= 0 && MakeNumberSteps(n->right, &n->numberSteps)) {
    n->general = n->run;
    n->run = n->dropped = RunAssignNumbers;
    return;
  }
  // An element or member stands for itself where it is taken (it may be
  // stored into, passed or indexed), and so does the branch ?: picks:
  // only operators on them give numbers.
  if (n->kind != PlanKind::kIndex && n->kind != PlanKind::kMember &&
      n->kind != PlanKind::kConditional &&
      MakeNumberSteps(n, &n->numberSteps)) {
    if (WorthNumberSteps(n)) {
      n->general = n->run;
      n->run = n->dropped = RunNumbers;
    } else {
      n->numberSteps.clear();
    }
    return;
  }
  UseNumberStepsUnder(n->left);
  UseNumberStepsUnder(n->right);
  for (PlanNode* argument : n->arguments) UseNumberStepsUnder(argument);
}

// The value is 1 or 0; the right side runs only when it decides.
PLAN_ROUTINE bool RunLogical(const PlanNode* n, Context* context,
                             PlanValue* out) {
  if (!ValueOf(n->left, context, out)) return false;
  bool value = false;
  At(context, n->leftPosition);
  if (!PlanValueTruth(context, out, &value)) return false;
  if (n->code == kTokLogAnd ? value : !value) {
    if (!ValueOf(n->right, context, out)) return false;
    At(context, n->position);
    if (!PlanValueTruth(context, out, &value)) return false;
  }
  SetNumber(out, IntNumber(value ? 1 : 0));
  return true;
}

// As EvalConditional: the condition's truth picks the branch that runs,
// stepped onto as the walker steps; the current token is left where the
// walker's walk over the second branch leaves it. Walking over the first
// leaves nothing the step past its ":" does not set again.
PLAN_ROUTINE bool RunConditional(const PlanNode* n, Context* context,
                                 PlanValue* out) {
  if (!RunNode(n->left, context, out)) return false;
  At(context, n->leftPosition);
  bool condition = false;
  if (!PlanValueTruth(context, out, &condition)) return false;
  const ExprPlan* first = n->branches[0];
  const ExprPlan* second = n->branches[1];
  Token* cursor;
  if (condition) {
    NextToken(n->token, context);
    if (!RunPlanValue(context, first, out, &cursor)) return false;
  }
  NextToken(first->next, context);
  if (!condition) return RunPlanValue(context, second, out, &cursor);
  LeavePlan(context, second, &cursor);
  return true;
}

// As EvalExpr at a comma: the value so far is dropped, the rest's kept.
PLAN_ROUTINE bool RunComma(const PlanNode* n, Context* context,
                           PlanValue* out) {
  if (!RunNode(n->left, context, out)) return false;
  ReleasePlanValue(out);
  NextToken(n->token, context);
  Token* cursor;
  return RunPlanValue(context, n->branches[0], out, &cursor);
}

PLAN_ROUTINE bool RunPrefix(const PlanNode* n, Context* context,
                            PlanValue* out) {
  const bool onNumbers = n->code == kTokUnaryMinus || n->code == kTokNot ||
                         n->code == kTokUnaryPlus;
  if (!(onNumbers ? ValueOf(n->left, context, out)
                  : RunNode(n->left, context, out))) {
    return false;
  }
  Number a;
  if (onNumbers && PlanValueNumber(out, &a)) {
    Number r = a;
    if (n->code == kTokNot) {
      r = IntNumber(NumberTruth(a) ? 0 : 1);
    } else if (n->code == kTokUnaryMinus) {
      r = a.type == kTypeFloat ? FloatNumber(-a.value.f)
                               : IntNumber(WrapSub(0, a.value.i));
    }
    ReleasePlanValue(out);
    SetNumber(out, r);
    return true;
  }
  return ByRoutine(n, context, out, nullptr);
}

PLAN_ROUTINE bool RunPostfix(const PlanNode* n, Context* context,
                             PlanValue* out) {
  if (!RunNode(n->left, context, out)) return false;
  int32_t before;
  if (out->var &&
      IncrementPlainInt(out->var, n->code == kTokIncrement ? 1 : -1, &before)) {
    ReleasePlanValue(out);
    SetNumber(out, IntNumber(before));
    return true;
  }
  return ByRoutine(n, context, out, nullptr);
}

// The array and the index of [n]: [out] holds the array, [index] the
// index as an int; false after an error (1502 for an index that is no
// number).
bool IndexOperands(const PlanNode* n, Context* context, PlanValue* out,
                   int32_t* index);
bool MakeElement(const PlanNode* n, Context* context, PlanValue* out,
                 int32_t index);

// Where an assignment's number goes when it can be stored there directly:
// element [index] of the one-dimensional array of numbers [data], or the
// number [member] of an element of the array of structures [data]. [data]
// is held for the store.
struct StorePlace {
  VarData* data;  // null: no such place, the left operand is in [out]
  int32_t index;
  Var* member;  // null for an element
};

// A store's hold on its storage given back; the storage outlives it but
// for the rare last reference.
inline void DropHold(VarData* data) {
  if (data->refcount > 1) {
    --data->refcount;
  } else {
    ReleaseVarData(data);
  }
}

// How a member of an element is wanted: its number, the member itself, or
// its place for a store of a number.
enum class MemberUse : uint8_t { kValue, kVar, kStore };
inline bool MemberOfElement(const PlanNode* n, Context* context, PlanValue* out,
                            MemberUse use, StorePlace* place);

// The array a node names, read without evaluating anything: a local
// already made, a global or a constant; null for anything else.
inline Var* NamedVar(const PlanNode* n, Context* context, uint8_t* kind) {
  if (n->kind == PlanKind::kConstant) {
    *kind = kStackBorrowed;
    return TokenVar(n->token);
  }
  *kind = kStackOwnedItem;
  return n->kind == PlanKind::kLocal ? MadeLocal(n, context) : nullptr;
}

// The int [inner] holds as an index, into [index]; false after raising
// 1502 for one that is no number. [inner] is released.
bool IndexFromValue(const PlanNode* n, Context* context, PlanValue* inner,
                    int32_t* index);

// The index of [n] evaluated, as an int; false after an error.
[[gnu::noinline]] bool EvaluateAnyIndex(const PlanNode* n, Context* context,
                                        int32_t* index) {
  PlanValue inner;
  if (!ValueOf(n->right, context, &inner)) return false;
  if (!inner.var && inner.number.type == kTypeInt) {
    *index = inner.number.value.i;
    return true;
  }
  return IndexFromValue(n, context, &inner, index);
}

// The same, with a local int, the common index, read in line where it
// lies.
[[gnu::always_inline]] inline bool EvaluateIndex(const PlanNode* n,
                                                 Context* context,
                                                 int32_t* index) {
  const PlanNode* k = n->right;
  if (k->kind == PlanKind::kLocal && k->slot >= 0) {
    const Var* var = context->locals[k->slot];
    const VarData* data = var ? var->data : nullptr;
    if (data && (var->flags & kVarElement) == 0 && data->dims == 0 &&
        data->type == kTypeInt) {
      *index = data->value.i;
      return true;
    }
  }
  return EvaluateAnyIndex(n, context, index);
}

// g[i][j] of a named array as MakeElement's handles make it.
bool RowElementAsHandle(const PlanNode* n, Context* context, PlanValue* out,
                        Var* array, uint8_t kind, int32_t i, int32_t j) {
  SetVar(out, array, kind);
  return MakeElement(n->left, context, out, i) &&
         MakeElement(n, context, out, j);
}

// The row slot of g[i] for g[i][j] ([n]) of the named two-dimensional
// [array], its storage grown as g[i] grows it, both indexes evaluated in
// their order; [slot] stays null when the array changed shape meanwhile.
// With [done] set the element was made as a handle (or failed) and the
// result is the answer.
[[gnu::always_inline]] inline bool RowSlotOf(const PlanNode* n,
                                             Context* context, PlanValue* out,
                                             Var* array, uint8_t kind,
                                             bool addressable, int32_t* i,
                                             int32_t* j, const RowSlot** slot,
                                             bool* done) {
  const PlanNode* left = n->left;
  *done = true;
  if (!EvaluateIndex(left, context, i)) return false;
  VarData* data = array->data;
  if (!data || (addressable && !IsAddressable(array)) ||
      IsElementHandle(array) || data->dims != 2) {
    SetVar(out, array, kind);
    if (!MakeElement(left, context, out, *i)) return false;
    if (EvaluateIndex(n, context, j)) return MakeElement(n, context, out, *j);
    ReleasePlanValue(out);
    return false;
  }
  const int32_t at = WrapAdd(array->index, *i);
  GrowTo(data, at);
  At(context, left->position);
  if (!EvaluateIndex(n, context, j)) return false;
  At(context, n->position);
  *done = false;
  if (array->data == data && data->dims == 2 && ContainsIndex(data, at))
    *slot = static_cast<const RowSlot*>(ElementAddress(data, at));
  return true;
}

// A named array's element read for its value (a[i], g[i][j]): a number
// that lies in place is taken as it is, with no handle made for it; the
// rest is what RunIndex does with the operands already evaluated.
bool IndexValue(const PlanNode* n, Context* context, PlanValue* out) {
  const PlanNode* left = n->left;
  uint8_t kind;
  if (Var* array = NamedVar(left, context, &kind)) {
    int32_t k = 0;
    if (!EvaluateIndex(n, context, &k)) return false;
    VarData* data = array->data;
    if (data && !IsElementHandle(array) &&
        PlainElementNumber(data, WrapAdd(array->index, k), &out->number)) {
      At(context, n->position);
      out->var = nullptr;
      return true;
    }
    SetVar(out, array, kind);
    return MakeElement(n, context, out, k);
  }
  // A row of a named two-dimensional array, found as g[i] is, its storage
  // grown in the same order; the column's index changes nothing.
  if (left->kind != PlanKind::kIndex || !n->right->readsOnly) {
    return RunNode(n, context, out);
  }
  Var* array = NamedVar(left->left, context, &kind);
  if (!array) return RunNode(n, context, out);
  int32_t i = 0, j = 0;
  const RowSlot* slot = nullptr;
  bool done = false;
  const bool ok =
      RowSlotOf(n, context, out, array, kind, false, &i, &j, &slot, &done);
  if (done) return ok;
  if (slot &&
      PlainElementNumber(slot->row, WrapAdd(slot->offset, j), &out->number)) {
    out->var = nullptr;
    return true;
  }
  return RowElementAsHandle(n, context, out, array, kind, i, j);
}

bool IndexOperands(const PlanNode* n, Context* context, PlanValue* out,
                   int32_t* index) {
  PlanValue inner;
  if (!RunOperands(n, context, out, &inner)) return false;
  if (IndexFromValue(n, context, &inner, index)) return true;
  ReleasePlanValue(out);
  return false;
}

bool IndexFromValue(const PlanNode* n, Context* context, PlanValue* inner,
                    int32_t* index) {
  Number k;
  bool numeric = PlanValueNumber(inner, &k);
  if (numeric) {
    if (k.type == kTypeInt) {
      *index = k.value.i;
    } else {
      ConvertScalar(k.type, &k.value, kTypeInt, index);
    }
  } else if (IsNumericScalar(inner->var)) {
    *index = GetInt(inner->var);
    numeric = true;
  }
  ReleasePlanValue(inner);
  if (numeric) return true;
  At(context, n->position);
  RaiseErrorIfNone(context, kMsgIndexNotEvaluated);
  return false;
}

// Replaces the array in [out] by its element at [index].
bool MakeElement(const PlanNode* n, Context* context, PlanValue* out,
                 int32_t index) {
  At(context, n->position);
  Var* array = Boxed(out);
  if (!CheckIndexable(context, array)) {
    ReleasePlanValue(out);
    return false;
  }
  Var* element = NewVar();
  if (!TakeElement(context, array, index, element)) {
    ReleaseVar(element);
    ReleasePlanValue(out);
    return false;
  }
  ReleasePlanValue(out);
  SetVar(out, element, kStackOwnedVar);
  return true;
}

PLAN_ROUTINE bool RunIndex(const PlanNode* n, Context* context,
                           PlanValue* out) {
  int32_t index = 0;
  return IndexOperands(n, context, out, &index) &&
         MakeElement(n, context, out, index);
}

// Replaces the structure in [out] by its member [name], looked for first
// where [n] found it last.
bool MemberOf(const PlanNode* n, Context* context, PlanValue* out,
              const char* name) {
  Var* s = name && *name ? Boxed(out) : nullptr;
  if (!s || !PrepareMemberAccess(context, s, name)) {
    if (!s) RaiseErrorIfNone(context, kMsgMemberNameMissing);
    ReleasePlanValue(out);
    return false;
  }
  Var* member =
      FindMemberNear(MemberListOf(s), n->memberName, &n->memberPosition);
  if (ShareMember(s)) {
    ReleasePlanValue(out);
    SetVar(out, member, kStackOwnedItem);
    return true;
  }
  Var* copy = NewVar();
  bool ok = Assign(copy, context, member);
  ReleasePlanValue(out);
  if (!ok) {
    ReleaseVar(copy);
    return false;
  }
  SetVar(out, copy, kStackOwnedVar);
  return true;
}

// The member list of element [k] of [array] when it is an addressable
// one-dimensional array of structures (the element grown into it as
// ElementOf grows it), else null.
[[gnu::always_inline]] inline MemberList* ElementMembers(Var* array,
                                                         int32_t k) {
  VarData* data = array->data;
  if (!data || array->flags == 0 || IsElementHandle(array) || data->dims != 1 ||
      data->type != kTypeStruct) {
    return nullptr;
  }
  const int32_t at = WrapAdd(array->index, k);
  GrowTo(data, at);
  return static_cast<MemberList**>(
      data->value.buffer)[static_cast<int64_t>(at) - data->minIndex];
}

// [n] (a[i].x) once the array is in [out] and its index in [k], when the
// element's member list cannot be read where it lies: indexing, then
// MemberOf.
[[gnu::noinline]] bool MemberOfElementHandle(const PlanNode* n,
                                             Context* context, PlanValue* out,
                                             int32_t k) {
  if (!MakeElement(n->left, context, out, k)) return false;
  At(context, n->position);
  return MemberOf(n, context, out, TokenString(n->token));
}

// The member of [list], the structure of an element of the array [data]
// that [out] holds, as [use] wants it. Taken for its value, an int or
// float is read now; stored into, a number's place is kept for the store.
// Nothing points into the structure afterwards, so it need not be kept
// alive for the statement.
[[gnu::always_inline]] inline bool TakeMember(const PlanNode* n,
                                              Context* context, PlanValue* out,
                                              VarData* data, MemberList* list,
                                              MemberUse use,
                                              StorePlace* place) {
  At(context, n->position);
  Var* member = FindMemberNear(list, n->memberName, &n->memberPosition);
  const VarData* value = member->data;
  if (use != MemberUse::kVar && !IsElementHandle(member) && value->dims == 0) {
    if (use == MemberUse::kValue && value->type == kTypeInt) {
      ReleasePlanValue(out);
      SetNumber(out, IntNumber(value->value.i));
      return true;
    }
    if (use == MemberUse::kValue && value->type == kTypeFloat) {
      ReleasePlanValue(out);
      SetNumber(out, FloatNumber(value->value.f));
      return true;
    }
    if (use == MemberUse::kStore && IsNumericType(value->type)) {
      ++data->refcount;
      ReleasePlanValue(out);
      *place = {data, 0, member};
      return true;
    }
  }
  KeepAlive(data);
  ReleasePlanValue(out);
  SetVar(out, member, kStackOwnedItem);
  return true;
}

// A member of an element of a one-dimensional array of structures (a[i].x):
// what indexing and then MemberOf do, with the element's member list read
// where it lies rather than through a handle. An array that is named is
// read without evaluating anything, the common case in line.
[[gnu::always_inline]] inline bool MemberOfElement(const PlanNode* n,
                                                   Context* context,
                                                   PlanValue* out,
                                                   MemberUse use,
                                                   StorePlace* place) {
  const PlanNode* index = n->left;
  int32_t k = 0;
  uint8_t kind;
  if (Var* named = NamedVar(index->left, context, &kind)) {
    if (!EvaluateIndex(index, context, &k)) return false;
    SetVar(out, named, kind);
  } else if (!IndexOperands(index, context, out, &k)) {
    return false;
  }
  Var* array = out->var;
  MemberList* list =
      array && n->memberName.length != 0 ? ElementMembers(array, k) : nullptr;
  if (!list) return MemberOfElementHandle(n, context, out, k);
  return TakeMember(n, context, out, array->data, list, use, place);
}

// a[i].x for a value, the general way.
[[gnu::noinline]] bool ElementMemberValue(const PlanNode* n, Context* context,
                                          PlanValue* out) {
  return MemberOfElement(n, context, out, MemberUse::kValue, nullptr);
}

bool MemberValue(const PlanNode* n, Context* context, PlanValue* out) {
  if (n->elementMember && PresentMemberNumber(n, context, &out->number)) {
    At(context, n->position);
    out->var = nullptr;
    return true;
  }
  return ElementMemberValue(n, context, out);
}

PLAN_ROUTINE bool RunMember(const PlanNode* n, Context* context,
                            PlanValue* out) {
  if (n->left->kind == PlanKind::kIndex) {
    return MemberOfElement(n, context, out, MemberUse::kVar, nullptr);
  }
  if (!RunNode(n->left, context, out)) return false;
  At(context, n->position);
  return MemberOf(n, context, out, TokenString(n->token));
}

// The place of the element of a named one-dimensional array of numbers
// [n] denotes (a[i]), found as MakeElement's handle would find it; else
// [out] holds the element as RunIndex makes it.
bool ElementPlace(const PlanNode* n, Context* context, PlanValue* out,
                  StorePlace* place) {
  uint8_t kind;
  Var* array = NamedVar(n->left, context, &kind);
  if (!array) return RunNode(n, context, out);
  int32_t k = 0;
  if (!EvaluateIndex(n, context, &k)) return false;
  VarData* data = array->data;
  if (!data || !IsAddressable(array) || IsElementHandle(array) ||
      data->dims != 1 || !IsNumericType(data->type)) {
    SetVar(out, array, kind);
    return MakeElement(n, context, out, k);
  }
  At(context, n->position);
  int32_t index = WrapAdd(array->index, k);
  GrowTo(data, index);
  ++data->refcount;
  *place = {data, index, nullptr};
  return true;
}

// The same for an element of a row of a named two-dimensional array
// (g[i][j]): the row found as g[i] is, its storage grown in the same order,
// then the column's element in it as MakeElement would take it. The
// column's index only reads, so nothing comes between.
bool RowElementPlace(const PlanNode* n, Context* context, PlanValue* out,
                     StorePlace* place) {
  const PlanNode* left = n->left;
  uint8_t kind;
  Var* array =
      n->right->readsOnly ? NamedVar(left->left, context, &kind) : nullptr;
  if (!array) return RunNode(n, context, out);
  int32_t i = 0, j = 0;
  const RowSlot* slot = nullptr;
  bool done = false;
  const bool ok =
      RowSlotOf(n, context, out, array, kind, true, &i, &j, &slot, &done);
  if (done) return ok;
  if (slot && slot->row->dims == 1 && IsNumericType(slot->row->type)) {
    VarData* row = slot->row;
    // As Resolve finds the row's place, then ElementOf the column's.
    if (row->value.buffer) GrowTo(row, slot->offset);
    int32_t index = WrapAdd(slot->offset, j);
    GrowTo(row, index);
    ++row->refcount;
    *place = {row, index, nullptr};
    return true;
  }
  return RowElementAsHandle(n, context, out, array, kind, i, j);
}

// The place an assignment to [left] can store a number into directly, or
// [out] holding the left operand as RunNode makes it; false after an error.
bool StorePlaceOf(const PlanNode* left, Context* context, PlanValue* out,
                  StorePlace* place) {
  place->data = nullptr;
  if (left->kind == PlanKind::kMember) {
    VarData* storage;
    Var* member = left->elementMember
                      ? PresentElementMember(left, context, &storage)
                      : nullptr;
    if (member) {
      const VarData* value = member->data;
      if (!IsElementHandle(member) && value->dims == 0 &&
          IsNumericType(value->type)) {
        At(context, left->position);
        ++storage->refcount;
        *place = {storage, 0, member};
        return true;
      }
    }
    return MemberOfElement(left, context, out, MemberUse::kStore, place);
  }
  if (left->left->kind == PlanKind::kIndex) {
    return RowElementPlace(left, context, out, place);
  }
  return ElementPlace(left, context, out, place);
}

// Whether the left operand of an assignment is an element, a row's
// element or an element's member that StorePlaceOf may find.
inline bool StoreShape(const PlanNode* left) {
  if (left->kind == PlanKind::kMember) {
    left = left->left;
    if (left->kind != PlanKind::kIndex) return false;
  } else if (left->kind != PlanKind::kIndex) {
    return false;
  } else if (left->left->kind == PlanKind::kIndex) {
    left = left->left;
  }
  PlanKind array = left->left->kind;
  return array == PlanKind::kLocal || array == PlanKind::kConstant;
}

// The address of the number at [place], while it is one, and its type.
void* PlaceSlot(const StorePlace* place, uint8_t* type) {
  if (Var* member = place->member) {
    VarData* value = member->data;
    if (IsElementHandle(member) || value->dims != 0 ||
        !IsNumericType(value->type)) {
      return nullptr;
    }
    *type = value->type;
    return &value->value;
  }
  VarData* data = place->data;
  if (data->dims != 1 || !IsNumericType(data->type)) return nullptr;
  GrowTo(data, place->index);
  *type = data->type;
  return ElementAddress(data, place->index);
}

// [out] becomes the left operand the usual way would have made for
// [place]: the element's handle, or the member with its structure kept
// alive for the statement. The place's hold passes on.
void PlaceOperand(StorePlace* place, PlanValue* out) {
  if (Var* member = place->member) {
    KeepAlive(place->data);
    DropHold(place->data);
    SetVar(out, member, kStackOwnedItem);
    return;
  }
  Var* element = NewVar();
  element->data = place->data;
  element->index = place->index;
  element->flags = kVarElement;
  SetVar(out, element, kStackOwnedVar);
}

// The right side of a store evaluated for its value: its number in [b]
// when it has one ([right] then holds nothing to release, or the value),
// else the value in [right], whose Var is null after an error.
inline bool RightNumber(const PlanNode* n, Context* context, PlanValue* right,
                        Number* b) {
  right->var = nullptr;
  if (n->kind == PlanKind::kNumber) {
    CopyNumber(b, n->number);
    return true;
  }
  if (n->kind == PlanKind::kLocal && LocalNumber(n, context, b)) return true;
  if (n->elementMember && PresentMemberNumber(n, context, b)) {
    At(context, n->position);
    return true;
  }
  if (!ValueOf(n, context, right)) {
    right->var = nullptr;
    return false;
  }
  if (!right->var) {
    CopyNumber(b, right->number);
    return true;
  }
  return ReadNumber(right->var, b);
}

// The assignment into [place] once found: the right side, which only
// reads, evaluated, and a number stored where it goes, with no handle made
// unless the value is wanted as one; anything else by the usual routine.
bool StoreInPlace(const PlanNode* n, Context* context, PlanValue* out,
                  StorePlace* place, Wanted wanted) {
  PlanValue right;
  Number b;
  bool number = RightNumber(n->right, context, &right, &b);
  if (!number && !right.var) {
    DropHold(place->data);
    return false;
  }
  uint8_t type = kTypeUnknown;
  void* slot = PlaceSlot(place, &type);
  if (!slot || !number || !StoreAt(n, type, slot, b)) {
    // The right side as ValueOf would have given it.
    if (!right.var && n->right->kind == PlanKind::kLocal) {
      SetVar(&right, MadeLocal(n->right, context), kStackOwnedItem);
    } else if (!right.var) {
      SetNumber(&right, b);
    }
    PlaceOperand(place, out);
    return ByRoutine(n, context, out, &right);
  }
  ReleasePlanValue(&right);
  if (!place->member && place->data->isString) KeepTerminated(place->data);
  if (wanted == Wanted::kVar) {
    PlaceOperand(place, out);
    return true;
  }
  // Dropped: [out] holds a placeholder.
  SetNumber(out, IntNumber(0));
  DropHold(place->data);
  return true;
}

bool AssignFor(const PlanNode* n, Context* context, PlanValue* out,
               Wanted wanted) {
  StorePlace place;
  if (!StorePlaceOf(n->left, context, out, &place)) return false;
  if (place.data) return StoreInPlace(n, context, out, &place, wanted);
  return AssignOperands(n, context, out);
}

PLAN_ROUTINE bool RunStore(const PlanNode* n, Context* context,
                           PlanValue* out) {
  return AssignFor(n, context, out, Wanted::kVar);
}

// Replaces the string literal [node] put on top of [args] by a copy: the
// one the node kept from its last call, or a new one. False after an error.
bool PassLiteralCopy(Context* context, EvalStack* args, const PlanNode* node) {
  Var* copy = node->literalCopy;
  node->literalCopy = nullptr;
  if (!copy && !(copy = LiteralCopy(context, StackVar(args, 1)))) return false;
  StackSlot* top = StackItem(args, 1);  // the literal, borrowed
  top->operand = reinterpret_cast<intptr_t>(copy);
  top->kind = kStackOwnedVar;
  return true;
}

// Keeps [copy] of the literal [node] for its next call when the node has
// none and the copy is still what a new one would be; false when it was
// not kept (the caller releases it).
bool KeepCopyAt(const PlanNode* node, Var* copy) {
  if (node->literalCopy || !IsUntouchedCopy(TokenVar(node->token), copy)) {
    return false;
  }
  node->literalCopy = copy;
  return true;
}

// Arguments a call can name itself, one bit each.
constexpr size_t kNamedBits = 32;

// A call's arguments as they lie on its argument stack: which ones the
// call named itself, and which are copies of string literals whose nodes
// may keep them for the next call (both only among the first kNamedBits).
struct PassedArguments {
  uint32_t argc = 0;
  uint32_t named = 0;
  uint32_t literals = 0;
};

// Takes back the name Call gave each argument whose bit is set in [named].
inline void GiveNamesBack(const EvalStack* args, uint32_t named) {
  for (uint32_t k = 0; named; k++, named >>= 1) {
    if (named & 1) StackVarFromBottom(args, k)->flags--;
  }
}

// Lets go of a call's argument stack once the call is over, with the
// names the call gave in [named] taken back on the way. Nothing lies above
// it then, and its items are values: only temporaries are released.
inline void ReleaseArguments(EvalStack* args, uint32_t named) {
  using namespace eval_stack_detail;
  const uint32_t base = args->base;
  for (uint32_t k = g_top > base ? g_top - base : 0; k > 0;) {
    g_top = base + --k;
    const StackSlot& slot = g_slots[g_top];
    Var* var = reinterpret_cast<Var*>(slot.operand);
    if (k < kNamedBits && (named >> k & 1)) var->flags--;
    if (slot.kind == kStackOwnedVar) ReleaseTemp(var);
  }
  args->count = 0;
}

// The argument stack let go, with the names the call gave back first.
inline void DropArguments(EvalStack* args, const PassedArguments& passed) {
  GiveNamesBack(args, passed.named);
  CutStack(args, 0);
}

// The Var [v] pushed as the callee receives it: a string literal as a
// copy, any other value that is neither named nor a temporary of its own
// copied too. False after an error.
bool PassVar(const PlanNode* argument, Context* context, EvalStack* args,
             PlanValue* v, PassedArguments* passed) {
  PushVar(args, v->var, static_cast<StackKind>(v->kind));
  if (argument->kind == PlanKind::kConstant && v->var->isLiteral &&
      passed->argc < kNamedBits) {
    passed->literals |= 1u << passed->argc;
    return PassLiteralCopy(context, args, argument);
  }
  return !ArgumentNeedsCopy(v->var, v->kind, false) ||
         CopyArgument(context, args);
}

// Counts the argument [var] just pushed, and gives it its name for the call
// when the call names its arguments.
[[gnu::always_inline]] inline void NameForCall(Var* var,
                                               PassedArguments* passed,
                                               bool naming) {
  if (naming && (var->flags & kVarNameCount) != kVarNameCount) {
    var->flags++;
    passed->named |= 1u << passed->argc;
  }
  passed->argc++;
}

// The local [argument] reads when it is one already made, else null.
[[gnu::always_inline]] inline Var* MadeLocalOf(const PlanNode* argument,
                                               Context* context) {
  return argument->kind == PlanKind::kLocal && argument->slot >= 0
             ? context->locals[argument->slot]
             : nullptr;
}

// Evaluates [argument] as a call does; a local already made is the Var
// itself, read here in line. False after an error.
[[gnu::always_inline]] inline bool EvaluateArgument(const PlanNode* argument,
                                                    Context* context,
                                                    PlanValue* v, uint32_t k) {
  if (Var* local = MadeLocalOf(argument, context)) {
    SetVar(v, local, kStackOwnedItem);
    return true;
  }
  if (RunNode(argument, context, v)) return true;
  RaiseErrorIfNone(context, kMsgArgumentNotEvaluated, static_cast<int>(k + 1));
  return false;
}

// Pushes the evaluated [v] of [argument] onto [args]. A number becomes a
// temporary of the callee's own: nothing to prepare, and its name goes
// when the temporary does. An int for a script function ([intItems])
// waits until its Var is asked for, which reading it does not. False after
// an error, with the argument pushed.
[[gnu::always_inline]] inline bool PassValue(const PlanNode* argument,
                                             Context* context, EvalStack* args,
                                             PassedArguments* passed,
                                             bool naming, bool intItems,
                                             uint32_t onlyRead, PlanValue* v) {
  if (!v->var) {
    if (intItems && v->number.type == kTypeInt) {
      PushIntArgument(args, v->number.value.i);
    } else {
      PushVar(args,
              naming ? NewArgumentTemp(v->number) : NewNumberTemp(v->number),
              kStackOwnedVar);
    }
    passed->argc++;
    return true;
  }
  // A string literal that a library function only reads ([onlyRead])
  // needs neither a copy nor a name for the call.
  if (argument->kind == PlanKind::kConstant && v->var->isLiteral &&
      OnlyReadsArgument(onlyRead, passed->argc)) {
    PushVar(args, v->var, static_cast<StackKind>(v->kind));
    passed->argc++;
    return true;
  }
  if (!PassVar(argument, context, args, v, passed)) return false;
  NameForCall(StackVar(args, 1), passed, naming);
  return true;
}

// Evaluates [argument] onto [args]. False after an error, with the
// argument not pushed when its evaluation failed.
[[gnu::always_inline]] inline bool PassArgument(
    const PlanNode* argument, Context* context, EvalStack* args,
    PassedArguments* passed, bool naming, bool intItems, uint32_t onlyRead) {
  // A local already made is named, so it is passed itself, here in line.
  if (Var* local = MadeLocalOf(argument, context)) {
    PushVar(args, local, kStackOwnedItem);
    NameForCall(local, passed, naming);
    return true;
  }
  PlanValue v;
  if (!RunNode(argument, context, &v)) {
    RaiseErrorIfNone(context, kMsgArgumentNotEvaluated,
                     static_cast<int>(passed->argc + 1));
    return false;
  }
  return PassValue(argument, context, args, passed, naming, intItems, onlyRead,
                   &v);
}

// After the call: each literal's copy that came back untouched is kept by
// its node for the next call, unless it came back as the value itself.
[[gnu::noinline]] void KeepLiteralCopies(const PlanNode* n, EvalStack* args,
                                         uint32_t literals,
                                         const Var* returned) {
  for (uint32_t k = 0; literals; k++, literals >>= 1) {
    if (!(literals & 1)) continue;
    StackSlot* slot = StackItemFromBottom(args, k);
    Var* copy = reinterpret_cast<Var*>(slot->operand);
    if (copy != returned && KeepCopyAt(n->arguments[k], copy)) {
      slot->kind = kStackBorrowed;  // kept: not released with the arguments
    }
  }
}

// A call; with [drop] its value is dropped by the caller and [out] holds
// only a placeholder.
// Call of a [script] function or a library function, each with a routine
// of its own, so that neither carries the other's steps and registers. The
// first [evaluatedCount] arguments are in [evaluated] already (a declined
// quick call's), the call's to release.
template <bool script>
bool CallOf(const PlanNode* n, FunctionRecord* function, Context* context,
            PlanValue* out, bool drop, PlanValue* evaluated = nullptr,
            uint32_t evaluatedCount = 0) {
  // The arguments get their names for the call here, as they are pushed,
  // while there are few enough to remember which Vars were named (a count
  // at its limit is left alone). A library function asks for every
  // argument's Var.
  const bool naming = n->arguments.size() <= kNamedBits;
  const bool intItems = naming && script;
  const uint32_t onlyRead = script ? 0 : function->libraryFunction->onlyRead;
  EvalStack args;
  OpenStack(&args);
  PassedArguments passed;
  for (const PlanNode* argument : n->arguments) {
    const uint32_t k = passed.argc;
    // Only a library call comes with arguments evaluated.
    if (!script && k < evaluatedCount
            ? !PassValue(argument, context, &args, &passed, naming, intItems,
                         onlyRead, &evaluated[k])
            : !PassArgument(argument, context, &args, &passed, naming, intItems,
                            onlyRead)) {
      for (uint32_t j = k + 1; j < evaluatedCount; j++) {
        ReleasePlanValue(&evaluated[j]);
      }
      DropArguments(&args, passed);
      return false;
    }
  }
  At(context, n->position);
  // A number returned is handed back where the value goes.
  Number& number = out->number;
  const uint8_t wanted = drop ? kWantNothing : kWantNumber;
  bool produced;
  if constexpr (script) {
    produced = CallScriptInPlace(function, context, &args, passed.argc, &number,
                                 wanted, naming);
  } else {
    produced = CallBuiltin(function, context, &args, passed.argc, &number,
                           wanted, naming);
  }
  if (passed.literals) {
    // The names go first: a copy is kept only when nothing else names it.
    GiveNamesBack(&args, passed.named);
    passed.named = 0;
    // A copy that comes back as the value itself is in use: not kept.
    KeepLiteralCopies(n, &args, passed.literals,
                      produced && !number.type ? StackVar(&args, 1) : nullptr);
  }
  if (produced) {
    if (number.type) {
      out->var = nullptr;
    } else {
      StackKind kind;
      Var* result = TakeTop(&args, &kind);
      SetVar(out, result, kind);
    }
  } else if (drop) {
    SetNumber(out, IntNumber(0));
  } else {
    Var* result = NewVar();
    InitVar(result, kTypeUnknown, 0);
    SetVar(out, result, kStackOwnedVar);
  }
  ReleaseArguments(&args, passed.named);
  if (context->state == kStateNone) return true;
  ReleasePlanValue(out);
  return false;
}

bool Call(const PlanNode* n, Context* context, PlanValue* out, bool drop) {
  Token* callToken = n->token;
  if (callToken->code == kTokCallOpenName) {
    At(context, n->leftPosition);
    if (!ResolveCallToken(context, callToken)) return false;
  }
  FunctionRecord* function = reinterpret_cast<FunctionRecord*>(callToken->data);
  return function->kind == kScriptFunction
             ? CallOf<true>(n, function, context, out, drop)
             : CallOf<false>(n, function, context, out, drop);
}

// The library call [n] made with its first [count] arguments in [values],
// once its quick handler has not taken them.
bool CallWithValues(const PlanNode* n, Context* context, PlanValue* out,
                    bool drop, PlanValue* values, uint32_t count) {
  auto* function = reinterpret_cast<FunctionRecord*>(n->token->data);
  return CallOf<false>(n, function, context, out, drop, values, count);
}

// Arguments a quick handler is given at most.
constexpr uint32_t kQuickArguments = 3;

// The quick handler of the library function [n] calls, once its token has
// found it, when the call has an argument count the function takes.
inline VekQuickHandler QuickHandlerOf(const PlanNode* n) {
  if (n->quick) return n->quick;
  const Token* callToken = n->token;
  if (callToken->code != kTokCallOpenFound) return nullptr;
  const auto* function = reinterpret_cast<FunctionRecord*>(callToken->data);
  if (function->kind != kLibraryFunction) return nullptr;
  const LibraryFunction* row = function->libraryFunction;
  const size_t argc = n->arguments.size();
  if (!row->quick || argc > kQuickArguments || argc < row->minArgs ||
      (row->maxArgs != -1 && argc > static_cast<size_t>(row->maxArgs))) {
    return nullptr;
  }
  n->quick = row->quick;
  return row->quick;
}

// True when the call would pass [v] of [argument] as a copy made as it is
// pushed, before the next argument runs; a string literal's copy is of a
// text nothing changes, so it may be made later.
inline bool CopiedWhenPushed(const PlanNode* argument, const PlanValue& v) {
  return v.var &&
         !(argument->kind == PlanKind::kConstant && v.var->isLiteral) &&
         ArgumentNeedsCopy(v.var, v.kind, false);
}

// A number argument of a quick call as the handler sees it: a scalar on
// the C stack, as NewNumberTemp would make it, since a handler keeps no
// handle on its arguments. A declined call passes the number itself.
struct NumberBox {
  Var var;
  VarData data;
};

[[gnu::always_inline]] inline Var* BoxNumber(NumberBox* box, const Number& n) {
  // Field by field: a store of the whole record may become a slow string
  // store.
  VarData& data = box->data;
  data.refcount = 1;
  data.type = n.type;
  data.elemsize = kElementSize[n.type];
  data.isString = 0;
  data.dims = 0;
  if (n.type == kTypeFloat) {
    data.value.f = n.value.f;
  } else {
    data.value.f = 0;
    data.value.i = n.value.i;
  }
  data.count = 0;
  data.minIndex = 0;
  data.owners = nullptr;
  data.headroom = 0;
  data.capacity = 0;
  box->var = Var{&data, 0, 0, 0};
  return &box->var;
}

// A call of a library function through its quick handler: no call context,
// no argument stack, no copies. Declined, or given an argument the call
// copies, it goes on as the call with the arguments evaluated so far. One
// routine per argument count, which each loop then knows.
template <uint32_t argc>
bool QuickCallOf(const PlanNode* n, Context* context, PlanValue* out, bool drop,
                 VekQuickHandler quick) {
  constexpr uint32_t kRoom = argc ? argc : 1;
  PlanValue values[kRoom];
  Var* args[kRoom];
  if constexpr (argc == 0) args[0] = nullptr;
  NumberBox boxes[kRoom];
  for (uint32_t k = 0; k < argc; k++) {
    const PlanNode* argument = n->arguments[k];
    // Set first for plain builds, which cannot see that only what the
    // evaluation wrote is read; a store of the whole array costs more.
    values[k].number = IntNumber(0);
    if (!EvaluateArgument(argument, context, &values[k], k)) {
      while (k) ReleasePlanValue(&values[--k]);
      return false;
    }
    if (CopiedWhenPushed(argument, values[k])) {
      return CallWithValues(n, context, out, drop, values, k + 1);
    }
    args[k] =
        values[k].var ? values[k].var : BoxNumber(&boxes[k], values[k].number);
  }
  At(context, n->position);
  const auto* function = reinterpret_cast<FunctionRecord*>(n->token->data);
  VekQuickResult result;
  const bool done = quick(function->libraryData, args, argc, &result);
  if (!done) return CallWithValues(n, context, out, drop, values, argc);
  // A copy is made while the arguments it may be of are still held.
  bool ok = true;
  if (!result.var) {
    SetNumber(out, IntNumber(result.number));
  } else if (drop) {
    if (result.owned) ReleaseTemp(result.var);
    SetNumber(out, IntNumber(0));
  } else if (result.copied) {
    Var* copy = ReturnedCopy(context, result.var);
    ok = copy != nullptr;
    if (ok) SetVar(out, copy, kStackOwnedVar);
  } else {
    SetVar(out, result.var, result.owned ? kStackOwnedVar : kStackOwnedItem);
  }
  for (uint32_t k = 0; k < argc; k++) ReleasePlanValue(&values[k]);
  if (!ok) return false;
  // As after a call: an exit an argument asked for ends the evaluation.
  if (context->state == kStateNone) return true;
  ReleasePlanValue(out);
  return false;
}

bool QuickCall(const PlanNode* n, Context* context, PlanValue* out, bool drop,
               VekQuickHandler quick) {
  static_assert(kQuickArguments == 3);
  switch (n->arguments.size()) {
    case 0:
      return QuickCallOf<0>(n, context, out, drop, quick);
    case 1:
      return QuickCallOf<1>(n, context, out, drop, quick);
    case 2:
      return QuickCallOf<2>(n, context, out, drop, quick);
    default:
      return QuickCallOf<3>(n, context, out, drop, quick);
  }
}

// Call, through the quick handler where the function has one.
inline bool CallQuickly(const PlanNode* n, Context* context, PlanValue* out,
                        bool drop) {
  // A script function found already is called straight away.
  const Token* callToken = n->token;
  if (callToken->code == kTokCallOpenFound) {
    auto* function = reinterpret_cast<FunctionRecord*>(callToken->data);
    if (function->kind == kScriptFunction) {
      return CallOf<true>(n, function, context, out, drop);
    }
  }
  if (VekQuickHandler quick = QuickHandlerOf(n)) {
    return QuickCall(n, context, out, drop, quick);
  }
  return Call(n, context, out, drop);
}

PLAN_ROUTINE bool RunCall(const PlanNode* n, Context* context, PlanValue* out) {
  return CallQuickly(n, context, out, false);
}

PlanRunner BinaryRunnerFor(const PlanNode* n) {
  Operand left = OperandOf(n->left);
  Operand right = OperandOf(n->right);
  switch (n->op) {
    case NumberOp::kAdd:
      return ShapedBinaryRunner<NumberOp::kAdd>(left, right);
    case NumberOp::kSub:
      return ShapedBinaryRunner<NumberOp::kSub>(left, right);
    case NumberOp::kMul:
      return ShapedBinaryRunner<NumberOp::kMul>(left, right);
    case NumberOp::kDiv:
      return ShapedBinaryRunner<NumberOp::kDiv>(left, right);
    case NumberOp::kMod:
      return ShapedBinaryRunner<NumberOp::kMod>(left, right);
    case NumberOp::kLt:
      return ShapedBinaryRunner<NumberOp::kLt>(left, right);
    case NumberOp::kLe:
      return ShapedBinaryRunner<NumberOp::kLe>(left, right);
    case NumberOp::kGt:
      return ShapedBinaryRunner<NumberOp::kGt>(left, right);
    case NumberOp::kGe:
      return ShapedBinaryRunner<NumberOp::kGe>(left, right);
    case NumberOp::kEq:
      return ShapedBinaryRunner<NumberOp::kEq>(left, right);
    case NumberOp::kNe:
      return ShapedBinaryRunner<NumberOp::kNe>(left, right);
    case NumberOp::kBitOr:
      return ShapedBinaryRunner<NumberOp::kBitOr>(left, right);
    case NumberOp::kBitXor:
      return ShapedBinaryRunner<NumberOp::kBitXor>(left, right);
    case NumberOp::kBitAnd:
      return ShapedBinaryRunner<NumberOp::kBitAnd>(left, right);
    case NumberOp::kShl:
      return ShapedBinaryRunner<NumberOp::kShl>(left, right);
    case NumberOp::kShr:
      return ShapedBinaryRunner<NumberOp::kShr>(left, right);
    case NumberOp::kNone:
      break;
  }
  return RunBinaryOperands;
}

}  // namespace

PlanRunner RunnerFor(const PlanNode* n) {
  switch (n->kind) {
    case PlanKind::kNumber:
      return RunNumber;
    case PlanKind::kConstant:
      return RunConstant;
    case PlanKind::kLocal:
      return RunLocal;
    case PlanKind::kBinary:
      return BinaryRunnerFor(n);
    case PlanKind::kAssign:
      return ReadsOnly(n->right) && StoreShape(n->left) ? RunStore : RunAssign;
    case PlanKind::kLogical:
      return RunLogical;
    case PlanKind::kPrefix:
      return RunPrefix;
    case PlanKind::kPostfix:
      return RunPostfix;
    case PlanKind::kIndex:
      return RunIndex;
    case PlanKind::kMember:
      return RunMember;
    case PlanKind::kConditional:
      return RunConditional;
    case PlanKind::kComma:
      return RunComma;
    case PlanKind::kCall:
      break;
  }
  return RunCall;
}

namespace {

// A call told that its value is dropped makes none.
PLAN_ROUTINE bool RunCallDropped(const PlanNode* n, Context* context,
                                 PlanValue* out) {
  return CallQuickly(n, context, out, true);
}

PLAN_ROUTINE bool RunStoreDropped(const PlanNode* n, Context* context,
                                  PlanValue* out) {
  return AssignFor(n, context, out, Wanted::kNothing);
}

// Whether [n] is an operand a store into a present member reads in place:
// a literal, a variable, or such a member.
inline bool PlainStoreOperand(const PlanNode* n) {
  return n->kind == PlanKind::kNumber || n->kind == PlanKind::kLocal ||
         n->kind == PlanKind::kConstant || n->elementMember;
}

// Whether [n] is the right side such a store tells itself: such an
// operand, or an operator on numbers over two of them.
inline bool PlainStoreRight(const PlanNode* n) {
  if (n->kind == PlanKind::kBinary) {
    return n->op != NumberOp::kNone && PlainStoreOperand(n->left) &&
           PlainStoreOperand(n->right);
  }
  return PlainStoreOperand(n);
}

// The number of such an operand, a member read from [list], the store's
// element's, when it is of the same element; the current token goes where
// reading a member leaves it. False when it holds none or is not there.
[[gnu::always_inline]] inline bool StoreOperandNumber(const PlanNode* n,
                                                      Context* context,
                                                      MemberList* list,
                                                      Number* out) {
  if (n->kind == PlanKind::kNumber) {
    CopyNumber(out, n->number);
    return true;
  }
  if (n->kind == PlanKind::kLocal) return LocalNumber(n, context, out);
  if (n->kind == PlanKind::kConstant)
    return ReadNumber(TokenVar(n->token), out);
  VarData* storage;
  const Var* member = n->storeElement
                          ? PresentMemberIn(n, list)
                          : PresentElementMember(n, context, &storage);
  if (!member || !MemberNumber(member, out)) return false;
  At(context, n->position);
  return true;
}

// The number of the right side [n] of such a store, as its routines give
// it; false when they must tell it (the current token may have moved).
inline bool StoreRightNumber(const PlanNode* n, Context* context,
                             MemberList* list, Number* out) {
  if (n->kind != PlanKind::kBinary) {
    return StoreOperandNumber(n, context, list, out);
  }
  Number a, b;
  if (!StoreOperandNumber(n->left, context, list, &a) ||
      !StoreOperandNumber(n->right, context, list, &b)) {
    return false;
  }
  if (a.type == kTypeInt && b.type == kTypeInt) {
    int32_t r;
    if (!IntOperation(n->op, a.value.i, b.value.i, &r)) return false;
    SetIntNumber(out, r);
    return true;
  }
  return NumberOperation(n->op, a, b, out);
}

// That store, else the general one from the start.
PLAN_ROUTINE bool RunMemberStoreDropped(const PlanNode* n, Context* context,
                                        PlanValue* out) {
  if (StoreMemberInPlace(n, context)) {
    SetNumber(out, IntNumber(0));
    return true;
  }
  return AssignFor(n, context, out, Wanted::kNothing);
}

void MarkIfSameElement(const PlanNode* target, PlanNode* n) {
  if (n->elementMember && SameElement(target, n)) n->storeElement = true;
}

}  // namespace

bool SameElement(const PlanNode* a, const PlanNode* b) {
  const PlanNode* x = a->left->left;
  const PlanNode* y = b->left->left;
  if (x->kind != y->kind || a->left->right->slot != b->left->right->slot) {
    return false;
  }
  return x->kind == PlanKind::kLocal ? x->slot == y->slot
                                     : TokenVar(x->token) == TokenVar(y->token);
}

void MarkStoreElement(PlanNode* n) {
  if (n->kind != PlanKind::kAssign || !n->left->elementMember ||
      !ReadsOnly(n->right)) {
    return;
  }
  PlanNode* right = n->right;
  MarkIfSameElement(n->left, right);
  if (right->kind == PlanKind::kBinary) {
    MarkIfSameElement(n->left, right->left);
    MarkIfSameElement(n->left, right->right);
  }
}

PlanRunner DroppedRunnerFor(const PlanNode* n) {
  if (n->kind == PlanKind::kCall) return RunCallDropped;
  if (n->run != RunStore) return n->run;
  return n->left->elementMember && PlainStoreRight(n->right)
             ? RunMemberStoreDropped
             : RunStoreDropped;
}

void UseNumberSteps(ExprPlan* plan) { UseNumberStepsUnder(plan->root); }

namespace {

PLAN_ROUTINE bool RunIndexValue(const PlanNode* n, Context* context,
                                PlanValue* out) {
  return IndexValue(n, context, out);
}

PLAN_ROUTINE bool RunMemberValue(const PlanNode* n, Context* context,
                                 PlanValue* out) {
  return MemberValue(n, context, out);
}

}  // namespace

PlanRunner TruthRunnerFor(const PlanNode* root) {
  if (root->kind == PlanKind::kIndex) return RunIndexValue;
  if (root->kind == PlanKind::kMember && root->left->kind == PlanKind::kIndex) {
    return RunMemberValue;
  }
  return root->run;
}

bool StoresNumbers(const ExprPlan* plan) {
  return plan->root->run == RunAssignNumbers;
}

bool StoresMember(const ExprPlan* plan) {
  return plan->root->dropped == RunMemberStoreDropped;
}

// A store of a statement of its own into a present member, a[i].x = y or
// a[i].x op= y, whose right side is a literal, a variable or such a member
// holding a number, or an operator on two of them: nothing is evaluated
// but reads, so the number goes straight where the member lies, and a
// member of the same element is found in the element's list at hand.
// False, with nothing changed, when the general store must do it.
bool StoreMemberInPlace(const PlanNode* n, Context* context) {
  const PlanNode* left = n->left;
  Token* current = context->currentToken;
  VarData* storage;
  MemberList* list = PresentElementListOf(left, context, &storage);
  Var* member = list ? PresentMemberIn(left, list) : nullptr;
  VarData* value = member ? member->data : nullptr;
  if (!value || IsElementHandle(member) || value->dims != 0 ||
      !IsNumericType(value->type)) {
    return false;
  }
  At(context, left->position);
  Number b;
  if (StoreRightNumber(n->right, context, list, &b) &&
      StoreAt(n, value->type, &value->value, b)) {
    return true;
  }
  context->currentToken = current;
  return false;
}

bool StoreNumbersInPlace(const PlanNode* n, Context* context) {
  Var* var = context->locals[n->left->slot];
  Token* current = context->currentToken;
  Number b;
  if (var &&
      RunNumberSteps(n->numberSteps.data(),
                     static_cast<uint32_t>(n->numberSteps.size()), context,
                     &b) &&
      StoreLocalNumber(n, var, b)) {
    return true;
  }
  context->currentToken = current;
  return false;
}

bool RunPlanDropped(Context* context, const ExprPlan* plan, Token** cursor) {
  const PlanNode* root = plan->root;
  PlanValue value;
  bool ok = root->dropped(root, context, &value);
  LeavePlan(context, plan, cursor);
  if (ok) ReleasePlanValue(&value);
  return ok && context->state == kStateNone;
}

bool PlanValueTruthOfVar(Context* context, PlanValue* value, bool* truth) {
  bool ok = Boolean(value->var, context, truth);
  ReleasePlanValue(value);
  return ok;
}

void PushPlanValue(EvalStack* stack, PlanValue* value) {
  PushValue(stack, value);
}

bool RunPlan(Context* context, const ExprPlan* plan, EvalStack* stack,
             Token** cursor, bool exec) {
  if (!exec) {
    PushPlaceholder(stack);
    LeavePlan(context, plan, cursor);
    return context->state == kStateNone;
  }
  PlanValue v;
  if (!RunPlanValue(context, plan, &v, cursor)) return false;
  PushValue(stack, &v);
  return true;
}

bool ReadsOnly(const PlanNode* n) {
  switch (n->kind) {
    case PlanKind::kNumber:
    case PlanKind::kConstant:
    case PlanKind::kLocal:
      return true;
    case PlanKind::kPrefix:
      if (n->code == kTokIncrement || n->code == kTokDecrement) return false;
      return ReadsOnly(n->left);
    case PlanKind::kMember:
      return ReadsOnly(n->left);
    case PlanKind::kBinary:
    case PlanKind::kLogical:
    case PlanKind::kIndex:
      return ReadsOnly(n->left) && ReadsOnly(n->right);
    default:
      return false;
  }
}

bool ElementMemberShape(const PlanNode* n) {
  if (n->kind != PlanKind::kMember || n->left->kind != PlanKind::kIndex ||
      n->memberName.length == 0) {
    return false;
  }
  const PlanNode* a = n->left->left;
  const PlanNode* i = n->left->right;
  return ((a->kind == PlanKind::kLocal && a->slot >= 0) ||
          a->kind == PlanKind::kConstant) &&
         i->kind == PlanKind::kLocal && i->slot >= 0;
}
