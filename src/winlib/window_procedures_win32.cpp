// The window procedures of script windows and how a message reaches the
// script function of its window.
#include <algorithm>

#include "library/vek_library.h"
#include "winlib/window_records_win32.h"

namespace {

// The creation now in progress: only its WM_CREATE carries a record.
WindowCreation* g_creating = nullptr;

bool ForScript(const WindowRecord* record, UINT message) {
  const std::vector<uint32_t>& filter = record->filter;
  return filter.empty() ||
         std::find(filter.begin(), filter.end(), message) != filter.end();
}

// What a function returned, read as an int.
LRESULT ResultOf(Var* result) {
  if (!VekIsNumeric(result) || VekDimension(result) != 0) return 0;
  return static_cast<LRESULT>(VekGetLong(result));
}

// Calls the record's function in the innermost context now running; true
// with [result] set when it returned a value. Nothing is called while an
// error or exit is on its way up, so it is reported once.
bool CallScriptFunction(WindowRecord* record, HWND window, UINT message,
                        WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Found from the call in progress, if any: a walk from the library's
  // own context would cost every level of a deep nesting.
  WindowLibraryData* library = record->library;
  Context* active =
      VekActiveContext(library->calling ? library->calling : library->context);
  if (VekStatePending(active)) return false;
  VekArgList* args = VekArgListNew();
  VekArgListAdd(
      args,
      VekCreateLong(static_cast<int32_t>(reinterpret_cast<intptr_t>(window))),
      true);
  VekArgListAdd(args, VekCreateLong(static_cast<int32_t>(message)), true);
  VekArgListAdd(args, VekCreateLong(static_cast<int32_t>(wParam)), true);
  VekArgListAdd(args, VekCreateLong(static_cast<int32_t>(lParam)), true);
  if (record->userData) VekArgListAdd(args, record->userData, false);
  VekEnterWindowProcedure();
  Context* outer = library->calling;
  library->calling = active;
  Var* returned = nullptr;
  VekCallFunction(active, record->function, args, &returned);
  library->calling = outer;
  VekLeaveWindowProcedure();
  if (returned) *result = ResultOf(returned);
  VekArgListFree(args);
  return returned != nullptr;
}

LRESULT HandToScript(WindowRecord* record, HWND window, UINT message,
                     WPARAM wParam, LPARAM lParam) {
  // Busy for the whole message: the default handling may destroy the
  // window too.
  ++record->busy;
  LRESULT result = 0;
  bool answered = false;
  if (ForScript(record, message)) {
    MarkMessageHandled(record->library);
    if (record->function) {
      answered =
          CallScriptFunction(record, window, message, wParam, lParam, &result);
    }
  }
  // A window destroyed meanwhile has no default handling left to take.
  if (!answered && (!record->destroyed || IsWindow(window))) {
    result = DefaultWindowHandling(record, window, message, wParam, lParam);
  }
  --record->busy;
  if (message == WM_NCDESTROY || (record->destroyed && record->busy == 0)) {
    DestroyWindowRecord(record);
  }
  return result;
}

}  // namespace

HWND CreateScriptWindow(const char* className, const char* title, DWORD style,
                        int x, int y, int width, int height, HWND parent,
                        WindowCreation* creation) {
  WindowCreation* outer = g_creating;
  g_creating = creation;
  HWND window =
      CreateWindowExA(0, className, title, style, x, y, width, height, parent,
                      nullptr, GetModuleHandleA(nullptr), creation);
  g_creating = outer;
  return window;
}

LRESULT CALLBACK MyClassWindowProcedure(HWND window, UINT message,
                                        WPARAM wParam, LPARAM lParam) {
  auto* record = reinterpret_cast<WindowRecord*>(GetWindowLongA(window, 0));
  if (!record) {
    if (message != WM_CREATE) {
      return DefWindowProcA(window, message, wParam, lParam);
    }
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* creation = static_cast<WindowCreation*>(create->lpCreateParams);
    // A window of the class made by other means has no record.
    if (!creation || creation != g_creating || creation->permanent) {
      return DefWindowProcA(window, message, wParam, lParam);
    }
    create->lpCreateParams = creation->createData;
    creation->prepared->window = window;
    record = MakePermanent(*creation->prepared);
    creation->permanent = record;
    SetWindowLongA(window, 0, reinterpret_cast<LONG>(record));
  }
  return HandToScript(record, window, message, wParam, lParam);
}

LRESULT CALLBACK SubclassedWindowProcedure(HWND window, UINT message,
                                           WPARAM wParam, LPARAM lParam) {
  if (WindowRecord* record = FindSubclassedRecord(window))
    return HandToScript(record, window, message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}
