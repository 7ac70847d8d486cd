// Creating and destroying contexts and running a program.
#pragma once

#include <cstdint>

struct Context;
struct ConsoleWindow;
struct EvalStack;
struct FunctionRecord;

// The RunCode mode bit that runs code with a fresh, empty global table (the
// context's own is set aside and restored afterwards). Bits 0 and 1 are
// the RunMode of the command line.
constexpr int kRunFreshGlobals = 0x20;

// The program's context: environment, defines, globals and the built-in
// libraries.
Context* NewTopContext(ConsoleWindow* window);

// The context of a call or of an interpretation. It shares [parent]'s
// tables except those named in [owns], which it gets new (chained to the
// parent's).
Context* NewChildContext(Context* parent, FunctionRecord* function,
                         EvalStack* args, uint32_t argc, uint8_t owns);

// Runs termination callbacks and library terms and frees the tables the
// context owns; the top context also writes the environment update file
// (TAVRO_ESET) and frees the environment.
void DestroyContext(Context* context);

// Loads [source] (a file with arguments or program text, by [mode]) and runs
// it; [result] receives the program's result. False after an error.
bool RunCode(Context* context, const char* source, bool callMain, int mode,
             Context* callerContext, int* result);
