// The diagnostics library: assert and the C library's errno, which scripts
// read through the errno define.
#include <cerrno>

#include "library/vek_library.h"
#include "stdlib/standard_libraries.h"

namespace {

// assert(condition): a false condition, or one without a truth value, is
// reported (the position line follows).
void Lib_assert(Context* vekcontext) {
  Var* condition = VekFuncVar(vekcontext, 0);
  if (!condition) return;
  bool truth = false;
  if (VekGetBool(vekcontext, condition, &truth) && truth) return;
  VekLibErrorPrintf(vekcontext, MessageText(kMsgAssertionFailed));
}

void Lib___errno(Context* vekcontext) { VekReturnLong(vekcontext, errno); }

const LibraryFunction kDiagnosticsFunctions[] = {
    {"assert", Lib_assert, 1, 1},
    {"__errno", Lib___errno, 0, 0},
    {nullptr, nullptr, 0, 0},
};

}  // namespace

void RegisterDiagnosticsLibrary(Context* vekcontext) {
  VekDefineText(vekcontext, "errno", "__errno()");
  VekAddLibrary(vekcontext, kDiagnosticsFunctions, nullptr, nullptr);
}
