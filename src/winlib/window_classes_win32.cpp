// The window classes of script windows: the shared script class, and the
// classes described by structures, which go when their window has gone.
#include <cstdio>
#include <cstdlib>

#include "winlib/window_library.h"
#include "winlib/window_records_win32.h"

namespace {

HINSTANCE ProgramInstance() { return GetModuleHandleA(nullptr); }

}  // namespace

const char* SharedClassName() {
  // The name depends on the instance alone, which does not change.
  static char name[16];
  if (!name[0]) {
    snprintf(name, sizeof name, "Vek%08lX",
             static_cast<unsigned long>(
                 reinterpret_cast<UINT_PTR>(ProgramInstance())));
  }
  return name;
}

bool EnsureSharedClass() {
  WNDCLASSA windowClass = {};
  if (GetClassInfoA(ProgramInstance(), SharedClassName(), &windowClass))
    return true;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MyClassWindowProcedure;
  windowClass.cbWndExtra = sizeof(LONG);  // the window record
  windowClass.hInstance = ProgramInstance();
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = SharedClassName();
  return RegisterClassA(&windowClass) != 0;
}

void UnregisterScriptClass() {
  UnregisterClassA(SharedClassName(), ProgramInstance());
}

void RetryClassUnregistration(WindowLibraryData* library, bool finally) {
  std::vector<char*>& pending = library->pendingClasses;
  for (size_t k = 0; k < pending.size();) {
    char* name = pending[k];
    // A class is gone, or cannot go, unless a window still holds it.
    if (!UnregisterClassA(name, ProgramInstance()) &&
        GetLastError() == ERROR_CLASS_HAS_WINDOWS && !finally) {
      ++k;
      continue;
    }
    free(name);
    pending.erase(pending.begin() + static_cast<ptrdiff_t>(k));
  }
}
