// WindowList: the top-level windows, or a window's children.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "library/vek_library.h"
#include "winlib/int_array.h"
#include "winlib/window_list.h"

namespace {

BOOL CALLBACK EnumFunc(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<int32_t>*>(list)->push_back(
      static_cast<int32_t>(reinterpret_cast<intptr_t>(window)));
  return TRUE;
}

}  // namespace

void Lib_WindowList(Context* vekcontext) {
  HWND parent = nullptr;
  if (VekFuncVarCount(vekcontext) > 0) {
    Var* argument = VekFuncVar(vekcontext, 0);
    if (!argument) return;
    if (!VekIsNull(argument)) {
      int32_t handle = 0;
      if (!NumericArgument(vekcontext, 0, &handle)) return;
      parent = reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
    }
  }
  std::vector<int32_t> windows;
  const LPARAM list = reinterpret_cast<LPARAM>(&windows);
  if (parent) {
    EnumChildWindows(parent, EnumFunc, list);
  } else {
    EnumWindows(EnumFunc, list);
  }
  if (windows.empty()) {
    VekReturnLong(vekcontext, 0);
    return;
  }
  VekReturnVar(vekcontext, NewIntArray(windows), VekReturnOwned);
}
