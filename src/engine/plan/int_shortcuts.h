// Conditions, steps and expressions on numbers, told without the general
// operator. Conditions and steps on int variables: `i < n`, `i & 1` or `n`
// alone as a loop's or an if's condition, and `i++`, `i += k` or `s = s + i` as
// a statement of their own, where each operand is a local or parameter, a
// global or constant, or an int literal. When the operands hold ints when the
// statement runs, the result is the one the prepared expression gives, with
// nothing else to do; otherwise (floats, strings, a variable not yet made, a
// division by zero) the prepared expression runs as before. Expressions of
// arithmetic, bitwise, comparison, logical, unary and ?: operators (a ?:
// only where its value is taken as a number) whose leaves are such operands
// (float literals too), or ints and floats read where they lie in elements of
// named arrays (a[i], g[i][j], a[i].x with any such index), are told in one
// pass over a number at hand; when a leaf holds no number, an element is not
// there or an operator needs its checks, nothing has changed and the prepared
// expression runs instead.
#pragma once

#include <cstdint>
#include <vector>

#include "base/context.h"
#include "engine/eval_stack.h"
#include "engine/register_args.h"
#include "frontend/token.h"
#include "values/number.h"
#include "values/var.h"

struct ExprPlan;
struct PlanNode;

// Where an operand's int is read from.
struct IntOperand {
  enum Kind : uint8_t { kLiteral, kLocal, kVar } kind;
  int32_t slot;   // kLocal: as PlanNode's (a parameter below 0)
  int32_t value;  // kLiteral
  Token* token;   // kVar: the token whose Var it is
};

// A condition: [left] alone (op kNone) or [left] op [right].
struct IntTest {
  NumberOp op;
  IntOperand left;
  IntOperand right;
};

// A statement storing into the local in [slot] (slot >= 0) its own value
// op [operand]; ++ and -- add a literal 1 or -1.
struct IntStep {
  int32_t slot;
  NumberOp op;
  IntOperand operand;
};

// The shortcut for the condition or the statement [plan] is, when it has
// one of these forms; false otherwise.
bool MakeIntTest(const ExprPlan* plan, IntTest* test);
bool MakeIntStep(const ExprPlan* plan, IntStep* step);

// A condition of one or two operations joined by && or ||, whose
// operands are literals, variables as IntOperand names them, or members
// read where they lie in elements of named arrays (a[i].x for a local i):
// `p[i].x < 0 || p[i].x > m`, `i >= 0 && i < n`, `p[i].alive`. Told over
// ints and floats; when an operand holds no number, a member is not there
// or an operator needs its checks, nothing has changed and the prepared
// condition decides.
struct JoinedTest {
  struct Side {
    IntOperand operand;
    Number literal;          // operand kLiteral
    const PlanNode* member;  // not null: this member read in place
    // The first member read, whose element's member list is kept; a later
    // member of the same element is found in that list.
    bool keepsElement;
    bool sameElement;
  };
  // [left] op [right], or [left] alone (op kNone).
  struct Operation {
    NumberOp op;
    Side left;
    Side right;
  };
  Operation first;
  Operation second;
  uint16_t join;  // kTokLogAnd or kTokLogOr; 0: [first] alone
};

// The test for the condition [plan] when it has that form, reads a member
// or joins two operations, and is no IntTest; false otherwise.
bool MakeJoinedTest(const ExprPlan* plan, JoinedTest* test);
// The truth of [test] into [truth]; false when the prepared condition
// must decide it.
bool RunJoinedTest(const JoinedTest& test, Context* context, bool* truth);

// The int a made variable holds as a plain int scalar.
[[gnu::always_inline]] inline bool PlainIntOf(const Var* var, int32_t* out) {
  const VarData* data = var->data;
  if (!data || (var->flags & kVarElement) != 0 || data->dims != 0 ||
      data->type != kTypeInt) {
    return false;
  }
  *out = data->value.i;
  return true;
}

// Where the operand [o] (not a literal) lies: false when it is not made
// or not passed; else its Var, or null and an int argument's value in
// [argument].
[[gnu::always_inline]] inline bool LocateOperand(const IntOperand& o,
                                                 Context* context, Var** var,
                                                 int32_t* argument) {
  if (o.kind == IntOperand::kVar) {
    *var = TokenVar(o.token);
  } else if (o.slot >= 0) {
    *var = context->locals[o.slot];
  } else {
    uint32_t k = static_cast<uint32_t>(-1 - o.slot);
    if (k >= context->argc) return false;
    const StackSlot* item = StackItemFromBottom(context->args, k);
    if (item->kind == kStackIntArgument) {
      *var = nullptr;
      *argument = IntArgumentValue(item);
      return true;
    }
    *var = reinterpret_cast<Var*>(item->operand);
  }
  return *var != nullptr;
}

[[gnu::always_inline]] inline bool ReadIntOperand(const IntOperand& o,
                                                  Context* context,
                                                  int32_t* out) {
  if (o.kind == IntOperand::kLiteral) {
    *out = o.value;
    return true;
  }
  Var* var;
  int32_t argument;
  if (!LocateOperand(o, context, &var, &argument)) return false;
  if (!var) {
    *out = argument;
    return true;
  }
  return PlainIntOf(var, out);
}

// The truth of [test] into [truth]; false when the prepared expression
// must decide it.
[[gnu::always_inline]] inline bool RunIntTest(const IntTest& test,
                                              Context* context, bool* truth) {
  int32_t a, b, r;
  if (!ReadIntOperand(test.left, context, &a)) return false;
  if (test.op == NumberOp::kNone) {
    *truth = a != 0;
    return true;
  }
  if (!ReadIntOperand(test.right, context, &b) ||
      !IntOperation(test.op, a, b, &r)) {
    return false;
  }
  *truth = r != 0;
  return true;
}

// Does [step]; false, with nothing changed, when the prepared expression
// must.
[[gnu::always_inline]] inline bool RunIntStep(const IntStep& step,
                                              Context* context) {
  Var* var = context->locals[step.slot];
  int32_t a, b;
  if (!var || !IsAddressable(var) || !PlainIntOf(var, &a) ||
      !ReadIntOperand(step.operand, context, &b) ||
      !IntOperation(step.op, a, b, &var->data->value.i)) {
    return false;
  }
  return true;
}

// One step of an expression on numbers, told over a number at hand.
struct NumberStep {
  enum Kind : uint8_t {
    kLoad,       // the operand is at hand
    kApply,      // at hand [op] operand
    kHold,       // what is at hand is kept for the next kApplyHeld
    kApplyHeld,  // kept [op] at hand
    kNegate,     // unary minus
    kNot,        // !
    kDecide,     // && or || after its left side: [position] is made
                 // current; when the truth decides, its 1 or 0 and a
                 // jump to [jump]
    kTruth,      // the right side of && or ||: [position], its 1 or 0
    // Reads of numbers where they lie, then [position] made current: the
    // array [operand] names (a local or a global) at the index at hand;
    // its row at the held index, at the index at hand; the member of
    // [node] (a[i].x) in its element at the index at hand; the member of
    // [node] in the element the last kMemberAt step read, when that step
    // is sure to have run with only reads since and [node] names the same
    // array at the same index (p[i].x < 0 || p[i].x > m).
    kElement,
    kRowElement,
    kMember,
    kMemberAgain,
    kMemberAt,  // kMember at its index, a local or a literal, read in place
    kChoose,    // ?: after its condition: [position] is made current; when
                // the truth is false, a jump to [jump] (the second branch)
    kMark,      // [position] made current, then a jump to [jump] if not 0
  } kind;
  NumberOp op;
  bool orElse;         // kDecide: || rather than &&
  uint16_t jump;       // kDecide, kChoose, kMark
  IntOperand operand;  // kLoad, kApply; kLiteral: the number in [literal]
  Number literal;
  Token* position;       // kDecide, kTruth, kChoose, kMark, reads (null: left
                         // as it is)
  const PlanNode* node;  // kMember, kMemberAgain, kMemberAt
};

// The held numbers an expression's steps may need at most.
constexpr int kMaxHeldNumbers = 8;

// The steps for the plan node [n] when it and every operand under it are
// of the forms above; false otherwise.
bool MakeNumberSteps(const PlanNode* n, std::vector<NumberStep>* steps);

[[gnu::always_inline]] inline bool ReadNumberOperand(const NumberStep& s,
                                                     Context* context,
                                                     Number* out) {
  const IntOperand& o = s.operand;
  if (o.kind == IntOperand::kLiteral) {
    CopyNumber(out, s.literal);
    return true;
  }
  Var* var;
  int32_t argument;
  if (!LocateOperand(o, context, &var, &argument)) return false;
  if (!var) {
    SetIntNumber(out, argument);
    return true;
  }
  return ReadNumber(var, out);
}

// Runs [count] steps into [out]; false when the prepared expression must
// tell it (the current token may then have moved).
bool RunNumberSteps(const NumberStep* steps, uint32_t count, Context* context,
                    Number* out);
