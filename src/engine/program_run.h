// Creating and destroying contexts and running a program.
#pragma once

#include <cstdint>
#include <string>

#include "engine/program_source.h"

struct Context;
struct ConsoleWindow;
struct EvalStack;
struct FunctionRecord;

// The RunCode mode bit that runs code with a fresh, empty global table (the
// context's own is set aside and restored afterwards). Bits 0 and 1 are
// the RunMode of the command line.
constexpr int kRunFreshGlobals = 0x20;

// A bare program context: an empty define table and global table, no
// environment and no libraries (the driver adds those).
Context* NewTopContext(ConsoleWindow* window);

// The context of a call or of an interpretation. It shares [parent]'s
// tables except those named in [owns], which it gets new (chained to the
// parent's).
Context* NewChildContext(Context* parent, FunctionRecord* function,
                         EvalStack* args, uint32_t argc, uint8_t owns);

// Runs termination callbacks and library terms and frees the tables the
// context owns.
void DestroyContext(Context* context);

// The same for a top context, which stays allocated (owning nothing) until
// DestroyContext, so that its owner can still report through it.
void DestroyContextTables(Context* top);

// What a run may do otherwise than read source and run it.
struct ProgramHooks {
  // Reads the code into [child] instead of the source (bound code), giving
  // the program's path in [opened].
  bool (*load)(Context* child, std::string* opened) = nullptr;
  // Takes the loaded code instead of running it (bind); its result is the
  // run's success.
  bool (*takeCode)(Context* child) = nullptr;
  // The loading made _argc and _argv already (bound code refers to them).
  bool boundCode = false;
};

// Loads [source] into a child context and runs it (global code, then main
// when [callMain]); [result] receives the program's result. False after an
// error.
bool RunProgram(Context* context, ProgramSource source, bool callMain, int mode,
                Context* callerContext, const ProgramHooks& hooks, int* result);

// RunProgram of [source] (a file with arguments or program text, by
// [mode]) read as source.
bool RunCode(Context* context, const char* source, bool callMain, int mode,
             Context* callerContext, int* result);
