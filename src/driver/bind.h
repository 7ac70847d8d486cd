// Stand-alone executables: the bind record, writing a copy of this program
// with a script's code appended, and reading that code back at start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Context;

// True when this executable carries bound code (read once at start into
// the start-up facts).
bool IsBound();

// Runs the code bound into this executable with [commandLine]'s words after
// the program's own path.
bool RunBoundProgram(Context* top, const std::string& commandLine, int* result);

// Loads [commandLine] (by [mode]) as a run would and writes the bind
// target instead of running it.
bool BindProgram(Context* top, const std::string& commandLine, int mode,
                 int* result);

// Writes the bind target: a copy of this program's file followed by the
// code of every script function in [context]'s list, the record in the
// copy patched to point at it. A failure of the files shows the fatal box
// and ends the process, leaving no target behind. False, with no file
// written, when a function's names cannot be resolved (the error is
// raised).
bool WriteBoundExecutable(Context* context);

// Reads the appended code [code] ([size] bytes) into [context]'s function
// list; false when the stream is cut short or damaged or has no global code.
bool ReadBoundCode(Context* context, const uint8_t* code, size_t size);

// Reads the code bound into this executable into [context]'s function list
// and gives the program's path in [programPath]. A file that cannot be
// read, or a stream that is cut short or damaged, shows the fatal box and
// ends the process, so this only returns true.
bool LoadBoundCode(Context* context, std::string* programPath);
