// The va_list value va_start makes and the v-forms and va_arg read: eight
// bytes from the byte array's view, {context reference, first}, both u32
// little-endian. The reference is the low 32 bits of the address of the
// context of the function that called va_start; it is resolved only among
// the contexts the reading call runs in, so a va_list whose function has
// returned is refused instead of being followed.
#pragma once

#include <cstdint>

struct Context;
struct Var;

constexpr int kVaListSize = 8;

struct VaList {
  Context* context;  // the function that called va_start
  uint32_t first;    // its argument number of the first variable argument
};

// The eight bytes of a va_list for [context] and [first].
void EncodeVaList(const Context* context, uint32_t first,
                  uint8_t bytes[kVaListSize]);

// True when [var] has the shape of a va_list: a one-dimensional byte array
// with at least eight bytes from its view.
bool HasVaListShape(Var* var);

// Reads [var] as a va_list seen from [vekcontext] (a call running below the
// function that made it). False, raising nothing, when the shape is wrong
// or its function is no longer among [vekcontext]'s ancestors.
bool DecodeVaList(Context* vekcontext, Var* var, VaList* out);

// The argument number first + [k] of the list's function; null after
// raising 5109 when that function has no such argument.
Var* VaListArgument(Context* vekcontext, const VaList& list, uint32_t k);
