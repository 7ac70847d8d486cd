// The Win32 side of suspend: timer 666 on the console window, and the
// thread's messages handled until its first tick.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/main_window.h"

namespace {

// The console's own mouse selection uses 667.
constexpr UINT_PTR kSuspendTimer = 666;

}  // namespace

namespace platform {

SuspendOutcome Suspend(ConsoleWindow* console, uint32_t milliseconds,
                       bool (*stop)(void* data), void* data) {
  HWND window = console ? ConsoleHandle(console) : nullptr;
  const UINT_PTR timer = SetTimer(window, kSuspendTimer, milliseconds, nullptr);
  if (timer == 0) return SuspendOutcome::kNoTimer;
  // Without a window the system chooses the timer's identifier.
  const UINT_PTR id = window ? kSuspendTimer : timer;
  SuspendOutcome outcome = SuspendOutcome::kStopped;
  while (!stop(data)) {
    MSG message;
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got <= 0) {
      // WM_QUIT belongs to the loops outside: put it back.
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    const bool tick = message.message == WM_TIMER && message.hwnd == window &&
                      message.wParam == id;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    if (tick) {
      outcome = SuspendOutcome::kElapsed;
      break;
    }
  }
  // A timer left running would tick every period for the rest of the run.
  KillTimer(window, id);
  return outcome;
}

}  // namespace platform
