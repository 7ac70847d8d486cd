// The statement executor: blocks, if/else, loops, switch, break, continue,
// goto and return, steered by status words and flag masks.
#pragma once

#include <cstdint>

#include "engine/statement_rules.h"

struct EvalStack;
struct ExprPlan;
struct Token;

// Executes statements from [cursor] until a nonzero status arises (one
// statement in single-statement mode) and leaves the cursor on the first
// token not consumed. [exec] false walks them in skip mode; while
// [*gotoSlot] holds a label name they are walked in search mode.
uint16_t ExecStatements(Context* context, Token** cursor, EvalStack* stack,
                        uint16_t mask, bool exec, const char** gotoSlot);
