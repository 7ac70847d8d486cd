// The per-thread limit below which the machine stack is low.
#include "engine/stack_guard.h"

#include "driver/errors.h"
#include "platform/platform.h"

namespace stack_guard_detail {

thread_local constinit uintptr_t t_limit = 0;

uintptr_t ComputeLimit() {
  char probe;
  uintptr_t here = reinterpret_cast<uintptr_t>(&probe);
  size_t remaining = platform::StackRemaining();
  // The stack grows down on the targets we build for. With unknown bounds
  // nothing is ever low.
  if (remaining >= here) {
    t_limit = 1;
  } else if (remaining < kStackReserveBytes) {
    t_limit = here + 1;
  } else {
    t_limit = here - remaining + kStackReserveBytes;
  }
  return t_limit;
}

}  // namespace stack_guard_detail

bool CheckStackSlowly(Context* context) { return StackCheck(context); }
