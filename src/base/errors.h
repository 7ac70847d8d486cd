// Raising errors into a context, the position line, the fatal box and the
// stack check.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

struct Context;
struct Var;

// Raises message [index] (0: mark the failure only); the first error wins.
void RaiseError(Context* context, int index, ...);

// As RaiseError, but only while no error or exit is pending.
void RaiseErrorIfNone(Context* context, int index, ...);

// Writes the library's own [format] whatever the state, then marks the error.
void VekLibErrorPrintf(Context* context, const char* format, ...);

// Shows message [index] in the fatal box and ends the process with 255.
[[noreturn]] void ShowFatalError(int index, ...);

// Writes "Error near: ..." when the context knows a source position.
void PrintPosition(Context* context);

// False (after raising 8000) when too little machine stack is left.
bool StackCheck(Context* context);

constexpr size_t kStackReserveBytes = 5000;

// Formats printf-style into a string of whatever length the text needs.
std::string FormatText(const char* format, ...);
std::string FormatTextV(const char* format, va_list args);
