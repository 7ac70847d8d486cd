// Process-wide run state the statement executor looks at before each
// statement (the break and quit flags live with the key queue).
#pragma once

// Script window procedures now running; while one runs, statements do not
// pump window messages.
extern int g_windowProcedureNesting;
