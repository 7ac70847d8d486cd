// ScreenHandle, the one window function that has a meaning on every
// platform.
#include <cstdint>

#include "library/vek_library.h"
#include "platform/platform.h"
#include "winlib/window_library.h"

void Lib_ScreenHandle(Context* vekcontext) {
  VekReturnLong(vekcontext, static_cast<int32_t>(platform::ConsoleWindowHandle(
                                VekConsole(vekcontext))));
}
