// Where the printf and scanf families take their values and destinations:
// the call's arguments from a given number on, a va_list, or (for tests
// and the interpreter's own use) a plain list of Vars.
#pragma once

#include <cstdint>

#include "stdlib/va_list.h"

struct Context;
struct Var;

struct ValueSource {
  enum class Kind : uint8_t { kArguments, kVaList, kList };

  Context* context;  // the call's context; errors are raised here
  Kind kind;
  uint32_t next;  // argument number, or index into the va_list or list
  VaList list;
  Var* const* vars;
  uint32_t count;
};

ValueSource ArgumentValues(Context* vekcontext, uint32_t first);
ValueSource VaListValues(Context* vekcontext, const VaList& list);
ValueSource ListValues(Context* context, Var* const* vars, uint32_t count);

// The next value, passed through [check] (0: none). Null after raising:
// 1404 for a missing argument, 5109 beyond a va_list's function's
// arguments, 5002 for a failed check.
Var* TakeValue(ValueSource* source, int check);

// The va_list argument [k] of the call read with DecodeVaList; false after
// raising 5108 when it is not a valid va_list (or 1404).
bool VaListArgumentOf(Context* vekcontext, uint32_t k, VaList* out);
