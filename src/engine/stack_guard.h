// The machine-stack test made before every statement and evaluation: two
// compares against a range worked out for the interpreter's thread; only
// outside it is the stack measured properly (and 8000 raised).
#pragma once

#include <cstdint>

struct Context;

namespace stack_guard_detail {
// Plain globals rather than thread-local ones, which the Windows build
// would reach through a call each time: scripts run on one thread, and a
// probe outside the range (another thread, or a frame above the one the
// range was measured from) takes the slow path, which measures its own
// stack and moves the range there.
extern constinit uintptr_t g_limit;  // lowest address with stack to spare
extern constinit uintptr_t g_top;    // the range ends below this
}  // namespace stack_guard_detail

// False after raising 8000: too little machine stack is left.
bool CheckStackSlowly(Context* context);

inline bool CheckStack(Context* context) {
  using namespace stack_guard_detail;
  char probe;
  uintptr_t here = reinterpret_cast<uintptr_t>(&probe);
  if (here >= g_limit && here < g_top) [[likely]]
    return true;
  return CheckStackSlowly(context);
}

// The same test without raising anything, for work that can decline and
// leave the code to a path that checks.
bool StackHasRoomSlowly();

inline bool StackHasRoom() {
  using namespace stack_guard_detail;
  char probe;
  uintptr_t here = reinterpret_cast<uintptr_t>(&probe);
  if (here >= g_limit && here < g_top) [[likely]]
    return true;
  return StackHasRoomSlowly();
}
