// Operators on values: the flag table, the operand checks and every
// routine, the three-way comparison, truth values and increments.
//
// The caller (the evaluator) keeps the stack; these take the operands and a
// result handle it owns, so no operation allocates beyond pooled storage:
// - [result] is a handle the caller supplies, distinct from the operands;
//   whatever it held is released and it receives an owned temporary
//   (flags 0).
// - Assignments (=, op=) leave [result] alone: the expression's value is
//   [left] itself, still addressable.
// - On failure an error has been raised, the operands are as the failing
//   step left them and [result] is empty or unchanged.
#pragma once

#include <cstdint>

struct Context;
struct Var;

// Flag word bits of an operator.
enum OperatorFlag : uint16_t {
  kOpRemoveOperands = 0x001,
  kOpLeftMayBeUndefined = 0x002,
  kOpLeftAddressable = 0x004,
  kOpRightAddressable = 0x008,
  kOpLeftMayBeArray = 0x010,
  kOpRightMayBeArray = 0x020,
  kOpLeftMayBeStruct = 0x040,
  kOpRightMayBeStruct = 0x080,
  kOpNoFloat = 0x100,
  kOpIntegerOnly = 0x200,
};

// The flag word of operator [code]; 0 for a code that is no operator of
// the table.
uint16_t OperatorFlags(uint16_t code);

// Unary operators (!, ~, unary + and -, prefix ++ and --) take no left
// operand.
inline bool IsUnaryOperator(uint16_t code) { return (code >> 8) == 0x0d; }

// = and the compound assignments: the value is the left operand.
inline bool IsAssignmentOperator(uint16_t code) { return (code >> 8) == 0x01; }

// The plain operator of a compound assignment (kTokAdd for +=, ...).
uint16_t PlainOperator(uint16_t code);

// Checks the operands in the specified order and applies operator [code].
// [left] is null for unary operators (and a binary operator without a left
// value raises 1705).
bool ApplyOperator(Context* context, uint16_t code, Var* left, Var* right,
                   Var* result);

// Postfix ++ (delta 1) and -- (delta -1): [result] receives the value
// before the change.
bool PostIncrement(Context* context, Var* var, int delta, Var* result);

// The plain case of PostIncrement, done in place: an addressable int
// scalar gets [delta] added and its value before goes to [*before]. False,
// with nothing done, for any other operand.
bool IncrementPlainInt(Var* var, int delta, int32_t* before);

// Three-way comparison: negative, 0 or positive. Both must be defined.
int Compare(Var* a, Var* b);

// The truth value of [var] in [out]; 1607/1608 and 1606 fail.
bool Boolean(Var* var, Context* context, bool* out);

// A numeric scalar that reads as int 0, or an array without a buffer.
bool IsNull(Var* var);
