// The machine-stack test made before every statement and evaluation: a
// compare against a limit worked out once per thread; only when it fails is
// the stack measured properly (and 8000 raised).
#pragma once

#include <cstdint>

struct Context;

namespace stack_guard_detail {
// constinit: read directly, without a call to make sure it exists.
extern thread_local constinit uintptr_t t_limit;
uintptr_t ComputeLimit();
}  // namespace stack_guard_detail

// False after raising 8000: too little machine stack is left.
bool CheckStackSlowly(Context* context);

inline bool CheckStack(Context* context) {
  using namespace stack_guard_detail;
  char probe;
  uintptr_t limit = t_limit ? t_limit : ComputeLimit();
  if (reinterpret_cast<uintptr_t>(&probe) >= limit) return true;
  return CheckStackSlowly(context);
}
