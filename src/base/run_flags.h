// Process-wide run state: the break and quit flags and the nesting of script
// window procedures, which the statement executor looks at before each
// statement.
#pragma once

#include <atomic>
#include <cstdint>

// Set by Ctrl+Break, the Break menu item, closing the console and abort:
// the statement executor stops the script at its next statement. Atomic so
// that a signal handler or another thread may set it; reading it is a plain
// load.
extern std::atomic<bool> g_breakFlag;
// Set by closing the console and abort: key waits and window loops end, and
// the run ends with 255.
extern std::atomic<bool> g_quitFlag;

// What closing the console does: both flags, and the window stays.
void RequestClose();

// Script window procedures now running; while one runs, statements do not
// pump window messages.
extern int g_windowProcedureNesting;

#ifdef TAVRO_STATEMENT_BUDGET
// Fuzz builds only: statements the process may still run before the
// statement executor stops the script as a break would, so that a script
// that loops for ever ends.
extern int64_t g_statementBudget;
#endif
