// The process-wide run flags.
#include "base/run_flags.h"

std::atomic<bool> g_breakFlag{false};
std::atomic<bool> g_quitFlag{false};
int g_windowProcedureNesting = 0;

void RequestClose() {
  g_breakFlag = true;
  g_quitFlag = true;
}
