// The range of the interpreter's stack that has room to spare.
#include "engine/stack_guard.h"

#include <cstddef>

#include "base/errors.h"
#include "platform/platform.h"

namespace stack_guard_detail {

constinit uintptr_t g_limit = 0;
constinit uintptr_t g_top = 0;

namespace {

// How far above the measuring frame the range reaches: shallower frames
// of the same thread are rare, and they only measure again.
constexpr uintptr_t kAbove = 1 << 20;

void MeasureFrom(uintptr_t here) {
  size_t remaining = platform::StackRemaining();
  g_top = here > UINTPTR_MAX - kAbove ? UINTPTR_MAX : here + kAbove;
  // The stack grows down on the targets we build for. With unknown bounds
  // nothing is ever low.
  if (remaining >= here) {
    g_limit = 1;
  } else if (remaining < kStackReserveBytes) {
    g_limit = here + 1;
  } else {
    g_limit = here - remaining + kStackReserveBytes;
  }
}

}  // namespace
}  // namespace stack_guard_detail

bool StackHasRoomSlowly() {
  if (platform::StackRemaining() < kStackReserveBytes) return false;
  char probe;
  stack_guard_detail::MeasureFrom(reinterpret_cast<uintptr_t>(&probe));
  return true;
}

bool CheckStackSlowly(Context* context) {
  if (!StackCheck(context)) return false;
  char probe;
  stack_guard_detail::MeasureFrom(reinterpret_cast<uintptr_t>(&probe));
  return true;
}
