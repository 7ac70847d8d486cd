// The console keys library: single keys from the console.
#include "stdlib/console_keys.h"

#include "library/vek_library.h"
#include "stdlib/console_routing.h"

namespace {

// getch()
void Lib_getch(Context* vekcontext) {
  VekReturnLong(vekcontext, ConsoleReadKey(vekcontext));
}

// getche()
void Lib_getche(Context* vekcontext) {
  VekReturnLong(vekcontext, ConsoleReadKeyEcho(vekcontext));
}

// kbhit(): the waiting key's own code, which stays queued; 0 when none.
void Lib_kbhit(Context* vekcontext) {
  VekReturnLong(vekcontext, ConsoleKeyWaiting(vekcontext));
}

const LibraryFunction kConsoleKeysFunctions[] = {
    {"getch", Lib_getch, 0, 0},
    {"getche", Lib_getche, 0, 0},
    {"kbhit", Lib_kbhit, 0, 0},
    {nullptr, nullptr, 0, 0},
};

}  // namespace

void RegisterConsoleKeysLibrary(Context* vekcontext) {
  VekAddLibrary(vekcontext, kConsoleKeysFunctions, nullptr, nullptr);
}
