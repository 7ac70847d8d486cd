// The va_list of scripts: 8 bytes from a byte array's view, 4 identifying
// the context of the function that called va_start and the u32 number of
// its first variable argument, little-endian. Shared by the va_ functions
// and the v forms of printf and scanf.
#pragma once

#include <cstdint>

struct Context;
struct Var;

constexpr int32_t kVaListSize = 8;

struct VaList {
  Context* context;  // the function that made the list; always running
  uint32_t first;    // its argument number of the next variable argument
};

// Makes [ap] a one-dimensional byte array holding {[context], [first]}.
// False after 1609 or 1610.
bool WriteVaList(Context* vekcontext, Var* ap, Context* context,
                 uint32_t first);

// Rewrites the argument number of a valid va_list in place.
void SetVaListFirst(Var* ap, uint32_t first);

// Reads [ap] without raising anything. False when it is not a 1-D byte
// array with 8 bytes from its view, or when the function that made it has
// returned (its context is no longer in [vekcontext]'s chain of callers,
// so a stale list can never reach a freed context).
bool DecodeVaList(Context* vekcontext, Var* ap, VaList* out);

// DecodeVaList, raising 5108 when [ap] is not valid.
bool ReadVaList(Context* vekcontext, Var* ap, VaList* out);

// The variable arguments left in the list: argc - first, or 0.
uint32_t VaListCount(const VaList& list);

// Argument first + [k] of the function that made the list; null after
// raising 5109 into [vekcontext] when it has fewer arguments.
Var* VaListArgument(Context* vekcontext, const VaList& list, uint32_t k);
