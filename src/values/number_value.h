// A number held as a value: an int or a float and its type, without a
// Var. Kept apart from number.h so that records anywhere can hold one.
#pragma once

#include <cstdint>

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
