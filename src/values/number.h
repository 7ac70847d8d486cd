// Plain numbers: where an int or float value lies, and the arithmetic and
// comparisons on two of them that every evaluator shares, so that a result
// computed without a temporary is the one the operator routines give.
#pragma once

#include <cstdint>
#include <cstring>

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

// Binary operator [code] (no assignment) on two numbers, as the operator
// routines compute it. False where those need their checks or raise an
// error: division by zero, a float under an integer-only operator, or an
// operator that is not arithmetic, bitwise or a comparison.
bool NumberOperation(uint16_t code, const Number& a, const Number& b,
                     Number* result);

// Makes [result] an owned scalar temporary holding [n], reusing its
// storage when nobody else sees it.
void MakeNumber(Var* result, const Number& n);
