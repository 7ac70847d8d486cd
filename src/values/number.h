// Plain numbers: where an int or float value lies, and the arithmetic and
// comparisons on two of them that every evaluator shares, so that a result
// computed without a temporary is the one the operator routines give.
#pragma once

#include <cstdint>
#include <cstring>

#include "frontend/token.h"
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

inline Number NumberAt(uint8_t type, const void* slot) {
  Number n;
  n.type = type;
  if (type == kTypeFloat) {
    std::memcpy(&n.value.f, slot, sizeof n.value.f);
  } else {
    std::memcpy(&n.value.i, slot, sizeof n.value.i);
  }
  return n;
}

// The value of [var] when it is an int or float found by NumberSlot.
inline bool ReadNumber(Var* var, Number* out) {
  const void* slot = NumberSlot(var);
  if (!slot) return false;
  *out = NumberAt(var->data->type, slot);
  return true;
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

// | ^ & << >> on 32 bits; shifts are logical and take the count mod 32.
inline uint32_t IntBitwise(uint16_t code, uint32_t a, uint32_t b) {
  switch (code) {
    case kTokBitOr:
      return a | b;
    case kTokBitXor:
      return a ^ b;
    case kTokBitAnd:
      return a & b;
    case kTokShl:
      return a << (b & 31);
    default:
      return a >> (b & 31);  // logical: zeros enter
  }
}

// The comparison [code] on a three-way result.
inline bool ComparisonResult(uint16_t code, int c) {
  switch (code) {
    case kTokLt:
      return c < 0;
    case kTokLe:
      return c <= 0;
    case kTokGt:
      return c > 0;
    case kTokGe:
      return c >= 0;
    case kTokEq:
      return c == 0;
    default:
      return c != 0;
  }
}

// Binary operator [code] (no assignment) on two numbers, as the operator
// routines compute it. False where those need their checks or raise an
// error: division by zero, a float under an integer-only operator, or an
// operator that is not arithmetic, bitwise or a comparison.
inline bool NumberOperation(uint16_t code, const Number& a, const Number& b,
                            Number* result) {
  if (a.type == kTypeInt && b.type == kTypeInt) {
    const int32_t x = a.value.i;
    const int32_t y = b.value.i;
    int32_t r;
    switch (code) {
      case kTokAdd:
        r = WrapAdd(x, y);
        break;
      case kTokSub:
        r = WrapSub(x, y);
        break;
      case kTokMul:
        r = WrapMul(x, y);
        break;
      case kTokDiv:
      case kTokMod:
        if (y == 0) return false;
        if (x == INT32_MIN && y == -1) {
          r = code == kTokDiv ? INT32_MIN : 0;
        } else {
          r = code == kTokDiv ? x / y : x % y;
        }
        break;
      case kTokLt:
        r = x < y;
        break;
      case kTokLe:
        r = x <= y;
        break;
      case kTokGt:
        r = x > y;
        break;
      case kTokGe:
        r = x >= y;
        break;
      case kTokEq:
        r = x == y;
        break;
      case kTokNe:
        r = x != y;
        break;
      case kTokBitOr:
      case kTokBitXor:
      case kTokBitAnd:
      case kTokShl:
      case kTokShr:
        r = static_cast<int32_t>(IntBitwise(code, static_cast<uint32_t>(x),
                                            static_cast<uint32_t>(y)));
        break;
      default:
        return false;
    }
    *result = IntNumber(r);
    return true;
  }
  const double x = AsDouble(a);
  const double y = AsDouble(b);
  switch (code) {
    case kTokAdd:
      *result = FloatNumber(x + y);
      return true;
    case kTokSub:
      *result = FloatNumber(x - y);
      return true;
    case kTokMul:
      *result = FloatNumber(x * y);
      return true;
    case kTokDiv:
      if (y == 0.0) return false;
      *result = FloatNumber(x / y);
      return true;
    case kTokLt:
    case kTokLe:
    case kTokGt:
    case kTokGe:
    case kTokEq:
    case kTokNe:
      *result = IntNumber(
          ComparisonResult(code, x < y ? -1 : (x > y ? 1 : 0)) ? 1 : 0);
      return true;
    default:
      return false;
  }
}

// Makes [result] an owned scalar temporary holding [n], reusing its
// storage when nobody else sees it.
void MakeNumber(Var* result, const Number& n);
