// Function records (script functions and library functions) and the
// context's function list.
#pragma once

#include <cstdint>

struct Context;
struct LibraryFunction;
struct Token;

// The name of the global code's record.
constexpr const char kGlobalCodeName[] = ":Global Initialization:";

enum FunctionKind : uint8_t {
  kLibraryFunction = 0,
  kScriptFunction = 1,
};

struct FunctionRecord {
  char* name;  // own copy
  uint8_t kind;
  // A script function:
  Token* code;    // the body's "{"; the list runs on to its "}"
  bool resolved;  // names resolved (bound code arrives resolved)
  int32_t parameterCount;
  int32_t namesCount;
  char** names;  // parameters last first, then locals; own copies
  // A library function:
  const LibraryFunction* libraryFunction;  // its row of the library's table
  void* libraryData;
};

struct FunctionListEntry {
  FunctionListEntry* next;
  FunctionRecord* function;
};

// A script function record owning the token list of [code]; not resolved.
FunctionRecord* NewScriptFunction(const char* name, Token* code);

// A library function record for [row] of a library's table.
FunctionRecord* NewLibraryFunction(const char* name, const LibraryFunction* row,
                                   void* data);

// Frees the record; a script function's tokens and names go with it.
void FreeFunctionRecord(FunctionRecord* function);

// Puts [function] at the head of [context]'s list. A record whose name does
// not begin with ':' first removes and frees every record of the same name
// (ASCII case ignored), so a later definition replaces an earlier one.
void AddFunction(Context* context, FunctionRecord* function);

// The newest record of [name] in [context]'s own list, or null.
FunctionRecord* FindListedFunction(Context* context, const char* name);

// Takes [function] out of [context]'s list and frees it; false when it is
// not listed.
bool RemoveFunction(Context* context, FunctionRecord* function);

// Frees every entry of a list and its records.
void FreeFunctionList(FunctionListEntry* head);
