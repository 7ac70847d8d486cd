// The window library on Win32: its table and data, and the functions that
// run, filter, answer and tear down script windows.
#include <algorithm>
#include <string>
#include <vector>

#include "library/vek_library.h"
#include "platform/platform.h"
#include "winlib/int_array.h"
#include "winlib/window_arguments_win32.h"
#include "winlib/window_library.h"
#include "winlib/window_records_win32.h"

WindowLibraryData* WindowData(Context* vekcontext) {
  return static_cast<WindowLibraryData*>(VekLibData(vekcontext));
}

bool WindowArgument(Context* vekcontext, uint32_t k, HWND* window) {
  int32_t handle = 0;
  if (!NumericArgument(vekcontext, k, &handle)) return false;
  *window = reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
  return true;
}

bool FunctionArgument(Context* vekcontext, uint32_t k, bool nullMeansNone,
                      FunctionRecord** function) {
  *function = nullptr;
  Var* argument = VekFuncVar(vekcontext, k);
  if (!argument) return false;
  if (nullMeansNone && VekIsNull(argument)) return true;
  if (!VekFuncVarCheck(vekcontext, k, VekCheckString)) return false;
  const std::string name(TextOf(argument));
  *function = VekFindFunction(vekcontext, name.c_str(), true);
  return *function != nullptr;
}

Var* UserDataArgument(Context* vekcontext, uint32_t k) {
  if (VekFuncVarCount(vekcontext) <= k) return nullptr;
  Var* argument = VekFuncVar(vekcontext, k);
  return argument ? VekOffsetVar(argument, 0) : nullptr;
}

namespace {

// Destroys a made window (its record goes at WM_NCDESTROY) or releases a
// subclassed one, unless another procedure was put on top of ours.
bool BreakOne(WindowLibraryData* library, WindowRecord* record) {
  HWND window = record->window;
  if (!IsWindow(window)) {
    DestroyWindowRecord(record);
    return true;
  }
  if (record->made) {
    const bool destroyed = DestroyWindow(window) != 0;
    RetryClassUnregistration(library, false);
    return destroyed;
  }
  if (reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC)) !=
      SubclassedWindowProcedure) {
    return false;
  }
  DestroyWindowRecord(record);
  return true;
}

// Every window of the library, from the head of the list; false at the
// first that stays.
bool BreakAll(WindowLibraryData* library) {
  while (WindowRecord* head = library->windows) {
    if (!BreakOne(library, head)) return false;
    // Destroyed, but its procedure was not ours to see WM_NCDESTROY.
    if (library->windows == head) DestroyWindowRecord(head);
  }
  return true;
}

// One pass of DoWindows' loop; false when the loop ends.
bool WindowLoopPass(Context* vekcontext, WindowLibraryData* library,
                    bool peek) {
  HWND console = reinterpret_cast<HWND>(
      platform::ConsoleWindowHandle(VekConsole(vekcontext)));
  const bool wait = !library->messageHandled && !peek;
  MSG message;
  if (wait) {
    library->waiting = true;
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    library->waiting = false;
    if (got <= 0 || IsWakeUpMessage(message, console)) return false;
  } else {
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return false;
    if (message.message == WM_QUIT) return false;
  }
  TranslateMessage(&message);
  DispatchMessageA(&message);
  RetryClassUnregistration(library, false);
  if (!wait || library->messageHandled || !library->windows) return false;
  // Ctrl+Break, closing the console or an error in a window function end
  // the wait too: the script is to stop.
  return !VekQuitRequested() && !VekBreakRequested() &&
         !VekStatePending(vekcontext);
}

// Instance()
void Lib_Instance(Context* vekcontext) {
  VekReturnLong(vekcontext,
                HandleValue(reinterpret_cast<HWND>(GetModuleHandleA(nullptr))));
}

// BaseWindowFunction(window, message, wParam, lParam)
void Lib_BaseWindowFunction(Context* vekcontext) {
  HWND window = nullptr;
  int32_t words[3] = {};
  if (!WindowArgument(vekcontext, 0, &window)) return;
  for (uint32_t k = 1; k <= 3; ++k) {
    if (!NumericArgument(vekcontext, k, &words[k - 1])) return;
  }
  WindowRecord* record = FindWindowRecord(WindowData(vekcontext), window);
  if (!record) {
    VekReturnLong(vekcontext, 0);
    return;
  }
  const LRESULT result = DefaultWindowHandling(
      record, window, static_cast<UINT>(words[0]),
      static_cast<WPARAM>(words[1]), static_cast<LPARAM>(words[2]));
  VekReturnLong(vekcontext, static_cast<int32_t>(result));
}

// BreakWindow([window])
void Lib_BreakWindow(Context* vekcontext) {
  WindowLibraryData* library = WindowData(vekcontext);
  if (VekFuncVarCount(vekcontext) == 0) {
    VekReturnLong(vekcontext, BreakAll(library));
    return;
  }
  HWND window = nullptr;
  if (!WindowArgument(vekcontext, 0, &window)) return;
  WindowRecord* record = FindWindowRecord(library, window);
  VekReturnLong(vekcontext, record ? BreakOne(library, record) : 1);
}

// DoWindows([peek])
void Lib_DoWindows(Context* vekcontext) {
  WindowLibraryData* library = WindowData(vekcontext);
  bool peek = false;
  if (VekFuncVarCount(vekcontext) > 0) {
    Var* argument = VekFuncVar(vekcontext, 0);
    if (!argument || !VekGetBool(vekcontext, argument, &peek)) return;
  }
  // A DoWindows inside a window function leaves the outer one waiting.
  const bool outerWaiting = library->waiting;
  library->waiting = false;
  if (library->windows && !VekQuitRequested()) {
    while (WindowLoopPass(vekcontext, library, peek)) {
    }
  }
  library->waiting = outerWaiting;
  library->messageHandled = false;
  VekReturnLong(vekcontext, library->windows ? 1 : 0);
}

// The message numbers of MessageFilter's further arguments: one array, or
// whole numbers. False after 5002.
bool FilterArguments(Context* vekcontext, std::vector<uint32_t>* messages) {
  const uint32_t count = VekFuncVarCount(vekcontext);
  if (count < 2) return true;
  Var* first = VekFuncVar(vekcontext, 1);
  if (!first) return false;
  if (VekDimension(first) == 1 && VekIsNumeric(first)) {
    int32_t low = 0;
    const int32_t high = VekGetSpan(first, &low);
    for (int32_t k = low; k <= high; ++k) {
      messages->push_back(static_cast<uint32_t>(VekGetLongAt(first, k)));
    }
    return true;
  }
  for (uint32_t k = 1; k < count; ++k) {
    Var* argument = VekFuncVarCheck(vekcontext, k, VekCheckWhole);
    if (!argument) return false;
    messages->push_back(static_cast<uint32_t>(VekGetLong(argument)));
  }
  return true;
}

// MessageFilter(window[, messages...])
void Lib_MessageFilter(Context* vekcontext) {
  HWND window = nullptr;
  if (!WindowArgument(vekcontext, 0, &window)) return;
  std::vector<uint32_t> added;
  if (!FilterArguments(vekcontext, &added)) return;
  WindowRecord* record = FindWindowRecord(WindowData(vekcontext), window);
  if (!record || record->filter.empty()) {
    VekReturnLong(vekcontext, 0);
  } else {
    const std::vector<int32_t> old(record->filter.begin(),
                                   record->filter.end());
    VekReturnVar(vekcontext, NewIntArray(old), VekReturnOwned);
  }
  if (!record) return;
  if (VekFuncVarCount(vekcontext) == 1) record->filter.clear();
  for (uint32_t message : added) {
    std::vector<uint32_t>& filter = record->filter;
    if (std::find(filter.begin(), filter.end(), message) == filter.end())
      filter.push_back(message);
  }
}

// SubclassWindow(window, function[, userData])
void Lib_SubclassWindow(Context* vekcontext) {
  WindowLibraryData* library = WindowData(vekcontext);
  WindowRecord prepared;
  prepared.library = library;
  HWND window = nullptr;
  if (!WindowArgument(vekcontext, 0, &window)) return;
  if (!FunctionArgument(vekcontext, 1, false, &prepared.function)) return;
  // A window another program context has subclassed is left to it: our
  // procedure would find itself as the procedure it replaced.
  if (!IsWindow(window) || FindWindowRecord(library, window) ||
      FindSubclassedRecord(window)) {
    VekReturnLong(vekcontext, 0);
    return;
  }
  prepared.userData = UserDataArgument(vekcontext, 2);
  SubclassScriptWindow(prepared, window);
  VekReturnLong(vekcontext, 1);
}

void* InitWindowLibrary(Context* vekcontext, void*) {
  WindowLibraryData* library = new WindowLibraryData;
  library->context = vekcontext;
  return library;
}

void TermWindowLibrary(Context*, void* data) {
  WindowLibraryData* library = static_cast<WindowLibraryData*>(data);
  // The run's functions and libraries are going: the last messages take
  // the default handling.
  for (WindowRecord* r = library->windows; r; r = r->next)
    r->function = nullptr;
  while (WindowRecord* head = library->windows) {
    if (!BreakOne(library, head) || library->windows == head)
      DestroyWindowRecord(head);
  }
  RetryClassUnregistration(library, true);
  delete library;
}

const LibraryFunction kWindowFunctions[] = {
    {"Instance", Lib_Instance, 0, 0},
    {"ScreenHandle", Lib_ScreenHandle, 0, 0},
    {"BaseWindowFunction", Lib_BaseWindowFunction, 4, 4},
    {"BreakWindow", Lib_BreakWindow, 0, 1},
    {"DoWindows", Lib_DoWindows, 0, 1},
    {"MakeWindow", Lib_MakeWindow, 10, 11},
    {"MessageFilter", Lib_MessageFilter, 1, -1},
    {"SubclassWindow", Lib_SubclassWindow, 2, 3},
    {nullptr, nullptr, 0, 0},
};

}  // namespace

void RegisterWindowLibrary(Context* vekcontext) {
  VekDefineLong(vekcontext, "CDECL", 55);
  VekDefineLong(vekcontext, "PASCAL", 77);
  VekAddLibrary(vekcontext, kWindowFunctions, InitWindowLibrary,
                TermWindowLibrary);
}
