// Plain numbers: where an int or float value lies, and the arithmetic and
// comparisons on two of them that every evaluator shares, so that a result
// computed without a temporary is the one the operator routines give.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/token.h"
#include "values/array_span.h"
#include "values/var.h"

struct Number {
  uint8_t type;  // kTypeInt or kTypeFloat
  union {
    int32_t i;
    double f;
  } value;
};

inline Number IntNumber(int32_t i) {
  Number n;
  n.type = kTypeInt;
  n.value.i = i;
  return n;
}

inline Number FloatNumber(double f) {
  Number n;
  n.type = kTypeFloat;
  n.value.f = f;
  return n;
}

// Numbers are written where they are wanted, field by field: one built
// aside and copied whole is read at once, more than each of its stores
// wrote, which the processor cannot hand over from its store buffer and
// waits for.
inline void SetIntNumber(Number* to, int32_t i) {
  to->type = kTypeInt;
  to->value.i = i;
}

inline void SetFloatNumber(Number* to, double f) {
  to->type = kTypeFloat;
  to->value.f = f;
}

inline void CopyNumber(Number* to, const Number& from) {
  to->type = from.type;
  if (from.type == kTypeFloat) {
    to->value.f = from.value.f;
  } else {
    to->value.i = from.value.i;
  }
}

// Where the value of an int or float operand lies: a plain scalar, or an
// element already inside its one-dimensional array; null for any other.
inline void* NumberSlot(Var* var) {
  VarData* data = var->data;
  if (!data || (data->type != kTypeInt && data->type != kTypeFloat)) {
    return nullptr;
  }
  if ((var->flags & kVarElement) == 0) {
    return data->dims == 0 ? &data->value : nullptr;
  }
  if (data->dims != 1 || !ContainsIndex(data, var->index)) return nullptr;
  return ElementAddress(data, var->index);
}

inline void LoadNumber(Number* to, uint8_t type, const void* slot) {
  to->type = type;
  if (type == kTypeFloat) {
    std::memcpy(&to->value.f, slot, sizeof to->value.f);
  } else {
    std::memcpy(&to->value.i, slot, sizeof to->value.i);
  }
}

inline Number NumberAt(uint8_t type, const void* slot) {
  Number n;
  LoadNumber(&n, type, slot);
  return n;
}

// The int or float the scalar [data] holds; false for any other type.
[[gnu::always_inline]] inline bool ScalarNumber(const VarData* data,
                                                Number* out) {
  if (data->type == kTypeInt) {
    SetIntNumber(out, data->value.i);
    return true;
  }
  if (data->type == kTypeFloat) {
    SetFloatNumber(out, data->value.f);
    return true;
  }
  return false;
}

// The value of [var] when it is an int or float found by NumberSlot.
[[gnu::always_inline]] inline bool ReadNumber(Var* var, Number* out) {
  // A plain int or float variable, the common case, without a call.
  const VarData* data = var->data;
  if (data && (var->flags & kVarElement) == 0 && data->dims == 0) {
    return ScalarNumber(data, out);
  }
  const void* slot = NumberSlot(var);
  if (!slot) return false;
  LoadNumber(out, var->data->type, slot);
  return true;
}

// A number's truth, as a condition takes it.
inline bool NumberTruth(const Number& n) {
  return n.type == kTypeFloat ? n.value.f != 0.0 : n.value.i != 0;
}

inline double AsDouble(const Number& n) {
  return n.type == kTypeFloat ? n.value.f : n.value.i;
}

// Whole-number arithmetic wraps around, as on the machine.
inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) +
                              static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) -
                              static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) *
                              static_cast<uint32_t>(b));
}

// The operators NumberOperation knows, numbered densely: a prepared
// expression keeps its operator's number and dispatches in one step.
enum class NumberOp : uint8_t {
  kNone,
  kAdd,
  kSub,
  kMul,
  kDiv,
  kMod,
  kLt,
  kLe,
  kGt,
  kGe,
  kEq,
  kNe,
  kBitOr,
  kBitXor,
  kBitAnd,
  kShl,
  kShr,
};

inline NumberOp NumberOpOf(uint16_t code) {
  switch (code) {
    case kTokAdd:
      return NumberOp::kAdd;
    case kTokSub:
      return NumberOp::kSub;
    case kTokMul:
      return NumberOp::kMul;
    case kTokDiv:
      return NumberOp::kDiv;
    case kTokMod:
      return NumberOp::kMod;
    case kTokLt:
      return NumberOp::kLt;
    case kTokLe:
      return NumberOp::kLe;
    case kTokGt:
      return NumberOp::kGt;
    case kTokGe:
      return NumberOp::kGe;
    case kTokEq:
      return NumberOp::kEq;
    case kTokNe:
      return NumberOp::kNe;
    case kTokBitOr:
      return NumberOp::kBitOr;
    case kTokBitXor:
      return NumberOp::kBitXor;
    case kTokBitAnd:
      return NumberOp::kBitAnd;
    case kTokShl:
      return NumberOp::kShl;
    case kTokShr:
      return NumberOp::kShr;
    default:
      return NumberOp::kNone;
  }
}

// Comparison [op] on a three-way result.
inline bool CompareBy(NumberOp op, int c) {
  switch (op) {
    case NumberOp::kLt:
      return c < 0;
    case NumberOp::kLe:
      return c <= 0;
    case NumberOp::kGt:
      return c > 0;
    case NumberOp::kGe:
      return c >= 0;
    case NumberOp::kEq:
      return c == 0;
    default:
      return c != 0;
  }
}

// Binary operator [op] on two ints, as the operator routines compute it.
// False where those need their checks or raise an error: division by zero,
// or an operator that is not arithmetic, bitwise or a comparison. Always
// inline: with [op] known it comes down to the one instruction.
[[gnu::always_inline]] inline bool IntOperation(NumberOp op, int32_t x,
                                                int32_t y, int32_t* result) {
  const uint32_t ux = static_cast<uint32_t>(x);
  const uint32_t uy = static_cast<uint32_t>(y);
  int32_t r;
  switch (op) {
    case NumberOp::kAdd:
      r = WrapAdd(x, y);
      break;
    case NumberOp::kSub:
      r = WrapSub(x, y);
      break;
    case NumberOp::kMul:
      r = WrapMul(x, y);
      break;
    case NumberOp::kDiv:
      if (y == 0) return false;
      r = x == INT32_MIN && y == -1 ? INT32_MIN : x / y;
      break;
    case NumberOp::kMod:
      if (y == 0) return false;
      r = x == INT32_MIN && y == -1 ? 0 : x % y;
      break;
    case NumberOp::kLt:
      r = x < y;
      break;
    case NumberOp::kLe:
      r = x <= y;
      break;
    case NumberOp::kGt:
      r = x > y;
      break;
    case NumberOp::kGe:
      r = x >= y;
      break;
    case NumberOp::kEq:
      r = x == y;
      break;
    case NumberOp::kNe:
      r = x != y;
      break;
    // Shifts are logical and take the count mod 32.
    case NumberOp::kBitOr:
      r = static_cast<int32_t>(ux | uy);
      break;
    case NumberOp::kBitXor:
      r = static_cast<int32_t>(ux ^ uy);
      break;
    case NumberOp::kBitAnd:
      r = static_cast<int32_t>(ux & uy);
      break;
    case NumberOp::kShl:
      r = static_cast<int32_t>(ux << (uy & 31));
      break;
    case NumberOp::kShr:
      r = static_cast<int32_t>(ux >> (uy & 31));
      break;
    default:
      return false;
  }
  *result = r;
  return true;
}

// The same on two numbers; a float under an integer-only operator is
// left to the routines too.
inline bool NumberOperation(NumberOp op, const Number& a, const Number& b,
                            Number* result) {
  if (a.type == kTypeInt && b.type == kTypeInt) {
    int32_t r;
    if (!IntOperation(op, a.value.i, b.value.i, &r)) return false;
    SetIntNumber(result, r);
    return true;
  }
  const double x = AsDouble(a);
  const double y = AsDouble(b);
  switch (op) {
    case NumberOp::kAdd:
      SetFloatNumber(result, x + y);
      return true;
    case NumberOp::kSub:
      SetFloatNumber(result, x - y);
      return true;
    case NumberOp::kMul:
      SetFloatNumber(result, x * y);
      return true;
    case NumberOp::kDiv:
      if (y == 0.0) return false;
      SetFloatNumber(result, x / y);
      return true;
    case NumberOp::kLt:
    case NumberOp::kLe:
    case NumberOp::kGt:
    case NumberOp::kGe:
    case NumberOp::kEq:
    case NumberOp::kNe:
      // NaN compares as equal, as Compare has it.
      SetIntNumber(result, CompareBy(op, x < y ? -1 : (x > y ? 1 : 0)) ? 1 : 0);
      return true;
    default:
      return false;
  }
}

// The same for an operator's token code.
inline bool NumberOperation(uint16_t code, const Number& a, const Number& b,
                            Number* result) {
  return NumberOperation(NumberOpOf(code), a, b, result);
}

// Makes [result] an owned scalar temporary holding [n], reusing its
// storage when nobody else sees it.
void MakeNumber(Var* result, const Number& n);
