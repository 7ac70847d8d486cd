// The records of libraries registered into a context and of termination
// callbacks: what a library's table looks like to the engine, which finds
// and calls its rows.
#pragma once

#include <cstdint>

struct Context;
struct Var;

// Called with the call's own context; reads its arguments from there.
using VekHandler = void (*)(Context* vekcontext);

// Makes the library's per-context data; [parentData] is null at first
// registration, the parent record's data when a program context copies its
// parent's libraries.
using VekLibInit = void* (*)(Context* vekcontext, void* parentData);

// Ends the per-context data when the context that holds the record goes.
using VekLibTerm = void (*)(Context* vekcontext, void* data);

// What a quick handler gives: a Var, or the int [number] when [var] is
// null. A Var is the caller's to release when [owned], else it lives on
// without the arguments (a member, the library's own); with [copied] the
// caller is given a copy of it, as VekReturnCopy gives.
struct VekQuickResult {
  Var* var;
  bool owned;
  int32_t number;
  bool copied = false;
};

// The common case of a library function, run by a prepared call without a
// call context of its own: from the arguments as they lie (literals and
// numbers uncopied, nothing named) it gives the handler's result and
// returns true, or it returns false having changed nothing (nothing to
// report goes through it) and the handler runs as usual, with the
// arguments already evaluated. A string literal is given itself: one that
// the handler would change must be declined. A number lives only for the
// call: the handler keeps no handle on it and does not return it.
using VekQuickHandler = bool (*)(void* data, Var* const* args, uint32_t argc,
                                 VekQuickResult* result);

// One row of a library's table (LFunctionList); the table ends with a row
// whose name is null. Names compare without ASCII case and are unique over
// all libraries of a context.
struct LibraryFunction {
  const char* name;
  VekHandler handler;
  uint8_t minArgs;
  int8_t maxArgs;  // -1: no limit
  // Bit k set: the handler only reads argument k's text and neither
  // changes nor keeps nor returns its storage, so a string literal there
  // is passed as it is instead of as a copy. Bit 31 stands for every
  // argument from 31 on.
  uint32_t onlyRead = 0;
  VekQuickHandler quick = nullptr;
};

// The onlyRead bits of arguments [first] .. [last] (-1: to the end).
constexpr uint32_t OnlyReads(int first, int last) {
  uint32_t bits = 0;
  for (int k = first; k <= (last < 0 ? 31 : last) && k < 32; k++) {
    bits |= 1u << k;
  }
  return bits;
}

// True when argument [k] is only read by a row whose onlyRead is [bits].
inline bool OnlyReadsArgument(uint32_t bits, uint32_t k) {
  return (bits >> (k < 31 ? k : 31)) & 1;
}

// One registered library in a context's list (newest first).
struct LibraryRecord {
  LibraryRecord* next;
  const LibraryFunction* functions;
  VekLibInit LibInit;
  VekLibTerm LibTerm;
  void* data;  // what LibInit returned, or null
};

// Creates the record at the head of the list [context] shares (its
// owner's); [init] (when not null) runs at once with null parent data.
void AddLibraryRecord(Context* context, const LibraryFunction* functions,
                      VekLibInit init, VekLibTerm term);

// Gives [child] (which owns its library list) a copy of every library of
// [parent], each LibInit called for the child with the parent's data.
void ReregisterLibraries(Context* child, Context* parent);

// Calls every LibTerm of [context]'s own list from the head, then frees the
// list.
void TerminateLibraries(Context* context);

// The row called [name] (ASCII case ignored) in the libraries of
// [context], from the head of the list; its library's data goes to [data].
// Null when no library has it.
const LibraryFunction* FindLibraryFunction(Context* context, const char* name,
                                           void** data);

// Termination callbacks (VekAddTermination), the entries of a context's
// callbacks list.
using VekTerminationRoutine = void (*)(Context* vekcontext, void* data);
struct CallbackEntry {
  CallbackEntry* next;
  VekTerminationRoutine routine;
  void* data;
};

// Adds a callback to the list [context] shares (its owner's).
void AddTerminationCallback(Context* context, VekTerminationRoutine routine,
                            void* data);

// Calls every callback of [context]'s list, newest first, then frees the
// list.
void RunTerminationCallbacks(Context* context);
