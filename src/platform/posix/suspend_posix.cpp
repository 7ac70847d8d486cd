// The host side of suspend: a terminal has no window messages, so the wait
// sleeps in short slices and asks after each whether it should stop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/platform.h"

namespace {

// Short enough that a break typed during the wait is taken at once.
constexpr std::chrono::steady_clock::duration kSliceDuration =
    std::chrono::milliseconds(10);

}  // namespace

namespace platform {

SuspendOutcome Suspend(ConsoleWindow*, uint32_t milliseconds,
                       bool (*stop)(void* data), void* data) {
  // What the script wrote before the wait shows during it.
  fflush(stdout);
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (stop(data)) return SuspendOutcome::kStopped;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return SuspendOutcome::kElapsed;
    const std::chrono::steady_clock::duration left = deadline - now;
    std::this_thread::sleep_for(std::min(left, kSliceDuration));
  }
}

}  // namespace platform
