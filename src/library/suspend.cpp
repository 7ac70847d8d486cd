// suspend: a wait during which the console and script windows keep
// working.
#include <cstdint>

#include "base/context.h"
#include "base/run_flags.h"
#include "console/key_queue.h"
#include "library/core_functions.h"
#include "library/vek_library.h"
#include "library/waits.h"
#include "platform/platform.h"

namespace {

// Longest wait a window timer takes.
constexpr double kLongestWait = 0x7FFFFFFF;

}  // namespace

bool WaitShouldStop(void* data) {
  const Context* context = static_cast<const Context*>(data);
  if (context->state != kStateNone || g_quitFlag) return true;
  // A break ends the wait and is used up by it: the script goes on.
  return g_breakFlag.exchange(false);
}

// suspend(ms)
void Lib_suspend(Context* vekcontext) {
  double wanted = 0;
  if (!NumericArgument(vekcontext, 0, &wanted)) return;
  // A negative wait is no wait rather than one of some fifty days.
  const uint32_t milliseconds =
      wanted <= 0 ? 0
                  : static_cast<uint32_t>(wanted < kLongestWait ? wanted
                                                                : kLongestWait);
  if (platform::Suspend(VekConsole(vekcontext), milliseconds, WaitShouldStop,
                        vekcontext) == platform::SuspendOutcome::kNoTimer) {
    VekLibErrorPrintf(vekcontext, MessageText(kMsgNoTimer));
  }
}
