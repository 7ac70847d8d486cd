// Counts of live pooled records (for leak checks in tests) and the
// internal release of storage contents.
#pragma once

#include <cstddef>

#include "values/pool.h"

struct Context;
struct VarData;

namespace values {

size_t LiveVarCount();
size_t LiveVarDataCount();
size_t LiveMemberCount();
size_t LiveOwnerCount();

// Calls of the allocator made by the value model so far (pool refills,
// buffers, long names).
size_t AllocationCount();

// True when the pools hand every record to the allocator (sanitizer
// builds), so allocation counts say nothing about the pools.
constexpr bool PoolsPassThrough() {
#ifdef TAVRO_POOLS_PASS_THROUGH
  return true;
#else
  return false;
#endif
}

// Stack that recursion through nested structures leaves free: more than
// the statement check needs, since the message path itself needs stack.
constexpr size_t kNestingReserveBytes = 20000;

// False, after raising 8000, when nesting has used up the stack.
bool NestingStackCheck(Context* context);

// Releases what [data] holds (members, buffer, rows); the record stays.
void FreeStorageContents(VarData* data);

}  // namespace values
