// What the fuzz targets share: a quiet process (no console input or
// output, no include search), top contexts with the built-in libraries
// where the functions that reach outside the run are fenced off, runs
// under a statement budget, and the check that every value was freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/program_run.h"

struct Context;

namespace fuzz {

// Once per process: standard input and output go to the null device,
// messages are dropped, includes find nothing, the stack's bounds are
// known.
void QuietProcess();

// A top context as the driver makes it, fenced.
Context* NewFencedContext();
void DestroyFencedContext(Context* top);

// Statements one run may execute: an endless loop is no hang.
constexpr int64_t kStatementBudget = 20000;

// Runs [text] as program code (global code, then main) in a new fenced
// context under the statement budget, or the code [hooks] loads instead.
void RunFenced(const std::string& text, const ProgramHooks& hooks = {});

// Aborts when a value made since [Mark] is still alive.
class LeakCheck {
 public:
  LeakCheck();
  ~LeakCheck();

 private:
  size_t vars_, data_, members_;
};

// Splits [data] at the byte 0xFF into at most [count] pieces.
void SplitInput(const uint8_t* data, size_t size, std::string* pieces,
                size_t count);

}  // namespace fuzz
