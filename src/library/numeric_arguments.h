// Numeric arguments of the standard functions: checked with VekCheckNumeric
// and read as int, byte or double.
#pragma once

#include <cstdint>

#include "library/library_interface.h"

// Argument [k] read into [out]; false after 5002 (or 1404).
inline bool NumericArgument(Context* vekcontext, uint32_t k, int32_t* out) {
  Var* var = VekFuncVarCheck(vekcontext, k, VekCheckNumeric);
  if (var) *out = VekGetLong(var);
  return var != nullptr;
}

inline bool NumericArgument(Context* vekcontext, uint32_t k, uint8_t* out) {
  Var* var = VekFuncVarCheck(vekcontext, k, VekCheckNumeric);
  if (var) *out = VekGetByte(var);
  return var != nullptr;
}

inline bool NumericArgument(Context* vekcontext, uint32_t k, double* out) {
  Var* var = VekFuncVarCheck(vekcontext, k, VekCheckNumeric);
  if (var) *out = VekGetFloat(var);
  return var != nullptr;
}
