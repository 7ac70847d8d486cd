// The host program has no windows to list.
#include "library/vek_library.h"
#include "winlib/window_list.h"

void Lib_WindowList(Context* vekcontext) {
  if (VekFuncVarCount(vekcontext) > 0 && !VekFuncVar(vekcontext, 0)) return;
  VekReturnLong(vekcontext, 0);
}
