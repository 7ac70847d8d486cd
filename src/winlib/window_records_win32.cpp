// The window records: the library's list, the process-wide subclass list,
// making records permanent and destroying them.
#include "winlib/window_records_win32.h"

#include <cstdlib>

#include "library/vek_library.h"
#include "platform/platform.h"

namespace {

// Records without a class of their own, newest first: the subclassed
// procedure finds its record here by window.
WindowRecord* g_subclassed = nullptr;

// DoWindows' wake-up: WM_NULL to the console with both words 0xCAFE.
constexpr WPARAM kWakeUpWord = 0xCAFE;

void Unlink(WindowRecord** head, WindowRecord* record,
            WindowRecord* WindowRecord::*link) {
  for (WindowRecord** p = head; *p; p = &((*p)->*link)) {
    if (*p == record) {
      *p = record->*link;
      return;
    }
  }
}

void FreeRecord(WindowRecord* record) {
  VekDestroyVar(record->userData);
  free(record->className);
  delete record;
}

// The class goes now if its window has; otherwise once it has.
void ReleaseOwnClass(WindowRecord* record) {
  WindowLibraryData* library = record->library;
  library->pendingClasses.push_back(record->className);
  record->className = nullptr;
  RetryClassUnregistration(library, false);
}

void ReleaseSubclass(WindowRecord* record) {
  Unlink(&g_subclassed, record, &WindowRecord::nextSubclassed);
  HWND window = record->window;
  // A procedure put on top by someone else stays; it calls ours, which
  // then finds no record and takes the default handling.
  if (IsWindow(window) &&
      reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC)) ==
          SubclassedWindowProcedure) {
    SetWindowLongA(window, GWL_WNDPROC,
                   reinterpret_cast<LONG>(record->oldProcedure));
  }
}

}  // namespace

bool IsWakeUpMessage(const MSG& message, HWND console) {
  return message.hwnd == console && message.message == WM_NULL &&
         message.wParam == kWakeUpWord &&
         message.lParam == static_cast<LPARAM>(kWakeUpWord);
}

void MarkMessageHandled(WindowLibraryData* library) {
  if (!library->messageHandled && library->waiting) {
    HWND console = reinterpret_cast<HWND>(
        platform::ConsoleWindowHandle(VekConsole(library->context)));
    PostMessageA(console, WM_NULL, kWakeUpWord, kWakeUpWord);
  }
  library->messageHandled = true;
}

WindowRecord* FindWindowRecord(WindowLibraryData* library, HWND window) {
  for (WindowRecord* r = library->windows; r; r = r->next) {
    if (r->window == window) return r;
  }
  return nullptr;
}

WindowRecord* FindSubclassedRecord(HWND window) {
  for (WindowRecord* r = g_subclassed; r; r = r->nextSubclassed) {
    if (r->window == window) return r;
  }
  return nullptr;
}

WindowRecord* MakePermanent(const WindowRecord& prepared) {
  WindowRecord* record = new WindowRecord(prepared);
  WindowLibraryData* library = record->library;
  record->next = library->windows;
  library->windows = record;
  if (record->classKind == WindowClassKind::kExisting) {
    record->nextSubclassed = g_subclassed;
    g_subclassed = record;
  }
  return record;
}

void SubclassScriptWindow(const WindowRecord& prepared, HWND window) {
  WindowRecord copy = prepared;
  copy.window = window;
  copy.oldProcedure =
      reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC));
  // Listed before the procedure changes, so no message misses its record.
  MakePermanent(copy);
  SetWindowLongA(window, GWL_WNDPROC,
                 reinterpret_cast<LONG>(SubclassedWindowProcedure));
}

void DestroyWindowRecord(WindowRecord* record) {
  if (!record->destroyed) {
    record->destroyed = true;
    WindowLibraryData* library = record->library;
    Unlink(&library->windows, record, &WindowRecord::next);
    switch (record->classKind) {
      case WindowClassKind::kOwn:
        ReleaseOwnClass(record);
        [[fallthrough]];
      case WindowClassKind::kShared:
        if (IsWindow(record->window)) SetWindowLongA(record->window, 0, 0);
        break;
      case WindowClassKind::kExisting:
        ReleaseSubclass(record);
        break;
    }
    record->function = nullptr;
    if (!library->windows) MarkMessageHandled(library);
  }
  if (record->busy == 0) FreeRecord(record);
}

void DiscardPreparedRecord(WindowRecord* prepared) {
  VekDestroyVar(prepared->userData);
  prepared->userData = nullptr;
  if (prepared->className) {
    UnregisterClassA(prepared->className, GetModuleHandleA(nullptr));
    free(prepared->className);
    prepared->className = nullptr;
  }
}

LRESULT DefaultWindowHandling(const WindowRecord* record, HWND window,
                              UINT message, WPARAM wParam, LPARAM lParam) {
  if (record->classKind != WindowClassKind::kExisting)
    return DefWindowProcA(window, message, wParam, lParam);
  return CallWindowProcA(record->oldProcedure, window, message, wParam, lParam);
}
