// Interpret: Vek code run from a script, as a program of its own or loaded
// into the running one.
#include <cstdint>

#include "base/text.h"
#include "engine/program_run.h"
#include "library/core_functions.h"
#include "library/vek_library.h"

namespace {

// The values of the INTERP_ constants.
constexpr int32_t kInterpFile = 1;
constexpr int32_t kInterpText = 2;
constexpr int32_t kInterpNoInheritLocal = 4;
constexpr int32_t kInterpLoad = 8;
constexpr int32_t kInterpNoInheritGlobal = 32;

// The program run's mode for these bits: neither file nor text lets the
// form of the text decide.
int RunModeOf(int32_t mode) {
  int runMode = 0;
  if (mode & kInterpFile) runMode |= kRunFile;
  if (mode & kInterpText) runMode |= kRunText;
  if (runMode == 0) runMode = kRunDecide;
  if (mode & kInterpNoInheritGlobal) runMode |= kRunFreshGlobals;
  return runMode;
}

}  // namespace

// Interpret(code [, mode]): the program's result, or -1 when it failed
// (its error has been shown by then).
void Lib_Interpret(Context* vekcontext) {
  Var* code = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!code) return;
  int32_t mode = 0;
  if (VekFuncVarCount(vekcontext) > 1) {
    Var* modeVar = VekFuncVarCheck(vekcontext, 1, VekCheckWhole);
    if (!modeVar) return;
    mode = VekGetLong(modeVar);
  }
  Context* caller =
      mode & kInterpNoInheritLocal ? nullptr : VekCallerContext(vekcontext);
  int result = 0;
  // The run copies the text first, so code that changes the variable
  // holding it changes nothing that is being read.
  if (!VekInterpret(vekcontext, static_cast<const char*>(VekArrayPtr(code)),
                    (mode & kInterpLoad) == 0, RunModeOf(mode), caller,
                    &result)) {
    result = -1;
  }
  VekReturnLong(vekcontext, result);
}
