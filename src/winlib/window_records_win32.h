// Script windows on Win32: the record of each window, the library data
// that lists them, and the window procedures through which their messages
// reach script functions.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

struct Context;
struct FunctionRecord;
struct Var;
struct WindowLibraryData;

// Whose class a script window has: the default handling is DefWindowProcA
// for the shared class and a class of its own, the replaced procedure for
// the rest.
enum class WindowClassKind : uint8_t { kExisting, kShared, kOwn };

struct WindowRecord {
  WindowRecord* next = nullptr;
  WindowRecord* nextSubclassed = nullptr;  // the process-wide subclass list
  WindowLibraryData* library = nullptr;
  HWND window = nullptr;
  WindowClassKind classKind = WindowClassKind::kExisting;
  char* className = nullptr;  // kOwn only: the name registered, owned
  bool made = false;          // by MakeWindow, not taken over
  WNDPROC oldProcedure = nullptr;
  FunctionRecord* function = nullptr;
  int busy = 0;            // calls of the record's procedure in progress
  bool destroyed = false;  // unlinked; freed when busy is 0 again
  Var* userData = nullptr;
  std::vector<uint32_t> filter;  // empty: every message
};

struct WindowLibraryData {
  WindowRecord* windows = nullptr;
  bool messageHandled = false;
  bool waiting = false;  // DoWindows waits in GetMessageA
  Context* context = nullptr;
  // The context the innermost window-function call in progress was made
  // in, or null: a nested call's context lies below it.
  Context* calling = nullptr;
  // Own classes whose last window was still being destroyed when their
  // record went: unregistered as soon as the window is gone.
  std::vector<char*> pendingClasses;
};

// The shared script class "Vek%08lX", registered on first need; false when
// it cannot be registered.
const char* SharedClassName();
bool EnsureSharedClass();

// The record of [window] in the library's list, or null.
WindowRecord* FindWindowRecord(WindowLibraryData* library, HWND window);
// The newest record of any library that has subclassed [window], or null.
WindowRecord* FindSubclassedRecord(HWND window);

// A copy of [prepared] on the heap, listed; the copy is returned.
WindowRecord* MakePermanent(const WindowRecord& prepared);
// Puts SubclassedWindowProcedure on [window] for a copy of [prepared].
void SubclassScriptWindow(const WindowRecord& prepared, HWND window);

// Takes the record out of every list (restoring a subclassed window's
// procedure, unregistering its own class) and frees it, or, while one of
// its calls is in progress, when that call returns.
void DestroyWindowRecord(WindowRecord* record);
// Frees a record that was never made permanent, with what it owns.
void DiscardPreparedRecord(WindowRecord* prepared);

// DoWindows' wake-up message, posted to [console].
bool IsWakeUpMessage(const MSG& message, HWND console);
// Sets the message-handled flag, waking a waiting DoWindows first.
void MarkMessageHandled(WindowLibraryData* library);
// Unregisters the own classes whose windows have gone meanwhile; with
// [finally] the names are dropped even when a class stays registered.
void RetryClassUnregistration(WindowLibraryData* library, bool finally);

// The default handling of [record]'s window.
LRESULT DefaultWindowHandling(const WindowRecord* record, HWND window,
                              UINT message, WPARAM wParam, LPARAM lParam);

// The creation parameter of a window of the shared or an own class:
// WM_CREATE takes the record and puts createData back.
struct WindowCreation {
  LPVOID createData;
  WindowRecord* prepared;
  WindowRecord* permanent;  // set when WM_CREATE made the record permanent
};
// Makes [window] of [className] with [creation] as its parameter;
// creations may nest (a window function making windows).
HWND CreateScriptWindow(const char* className, const char* title, DWORD style,
                        int x, int y, int width, int height, HWND parent,
                        WindowCreation* creation);

LRESULT CALLBACK MyClassWindowProcedure(HWND window, UINT message,
                                        WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SubclassedWindowProcedure(HWND window, UINT message,
                                           WPARAM wParam, LPARAM lParam);
