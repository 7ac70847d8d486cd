// Function records (script functions and library functions) and the
// context's function list.
#pragma once

#include <cstdint>
#include <unordered_set>

struct BodyPlan;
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
  uint32_t nameHash;  // FunctionNameHash of the name: compare it first
  // A script function:
  Token* code;    // the body's "{"; the list runs on to its "}"
  bool resolved;  // names resolved (bound code arrives resolved)
  int32_t parameterCount;
  int32_t namesCount;
  char** names;  // parameters last first, then locals; own copies
  // The evaluator's prepared body, made on the first call; freed with the
  // record through the hook below.
  BodyPlan* bodyPlan = nullptr;
  // A library function:
  const LibraryFunction* libraryFunction;  // its row of the library's table
  void* libraryData;
};

// Frees a record's prepared body; set by the evaluator when it makes its
// first one.
extern void (*g_freeBodyPlan)(BodyPlan* plan);

struct FunctionListEntry {
  FunctionListEntry* next;
  FunctionRecord* function;
};

// A hash of [name] with ASCII letters folded: equal for names that are
// equal in any letter case.
uint32_t FunctionNameHash(const char* name);

// A script function record owning the token list of [code]; not resolved.
FunctionRecord* NewScriptFunction(const char* name, Token* code);

// A library function record for [row] of a library's table.
FunctionRecord* NewLibraryFunction(const char* name, const LibraryFunction* row,
                                   void* data);

// Frees the record; a script function's tokens and names go with it.
void FreeFunctionRecord(FunctionRecord* function);

// What one loading run has added to a list, so that a name new to a list
// that began empty needs no search of it.
struct FunctionAdditions {
  bool listWasEmpty = false;
  std::unordered_set<uint32_t> hashes;
};

// Puts [function] at the head of [context]'s list. A record whose name does
// not begin with ':' first removes and frees every record of the same name
// (ASCII case ignored), so a later definition replaces an earlier one.
void AddFunction(Context* context, FunctionRecord* function,
                 FunctionAdditions* additions = nullptr);

// The newest record of [name] in [context]'s own list (ASCII case
// ignored), or null.
FunctionRecord* FindListedFunction(Context* context, const char* name);

// Takes [function] out of [context]'s list and frees it; false when it is
// not listed.
bool RemoveFunction(Context* context, FunctionRecord* function);

// Frees every entry of a list and its records.
void FreeFunctionList(FunctionListEntry* head);
