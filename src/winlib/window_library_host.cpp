// The host program has no windows: of the window library only ScreenHandle
// is there, and it gives 0.
#include "library/vek_library.h"
#include "winlib/window_library.h"

namespace {

const LibraryFunction kWindowFunctions[] = {
    {"ScreenHandle", Lib_ScreenHandle, 0, 0},
    {nullptr, nullptr, 0, 0},
};

}  // namespace

void RegisterWindowLibrary(Context* vekcontext) {
  VekAddLibrary(vekcontext, kWindowFunctions, nullptr, nullptr);
}
