// Argument readers the window functions share.
#pragma once

#include <windows.h>

#include <cstdint>

struct Context;
struct FunctionRecord;
struct Var;
struct WindowLibraryData;

WindowLibraryData* WindowData(Context* vekcontext);

// A window handle from numeric argument [k]; false after 5002.
bool WindowArgument(Context* vekcontext, uint32_t k, HWND* window);

// The function named by argument [k] (with [nullMeansNone], a null
// argument gives none); false after 5002 or 1403.
bool FunctionArgument(Context* vekcontext, uint32_t k, bool nullMeansNone,
                      FunctionRecord** function);

// A new handle on the storage of argument [k], so that a window function
// sees and changes the script's own variable; null when not passed.
Var* UserDataArgument(Context* vekcontext, uint32_t k);

inline int32_t HandleValue(HWND window) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(window));
}

// MakeWindow, in a file of its own.
void Lib_MakeWindow(Context* vekcontext);
