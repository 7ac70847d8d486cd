// The process-wide run flags.
#include "base/run_flags.h"

// Holds the process-wide run flags, clear at start, and raises both together on a close request.
std::atomic<bool> g_breakFlag{false};
std::atomic<bool> g_quitFlag{false};
int g_windowProcedureNesting = 0;
#ifdef TAVRO_STATEMENT_BUDGET
int64_t g_statementBudget = INT64_MAX;
#endif

void RequestClose() {
  g_breakFlag = true;
  g_quitFlag = true;
}
