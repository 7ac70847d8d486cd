// The interpreter context: one per program, per call and per interpretation.
#pragma once

#include <cstdint>

struct DefineTable;
struct VarTable;
struct EnvironmentObject;
struct FunctionListEntry;
struct LibraryRecord;
struct CallbackEntry;
struct Token;
struct ConsoleWindow;
struct EvalStack;
struct FunctionRecord;
struct Var;

enum ContextState : uint16_t {
  kStateNone = 0,
  kStateError = 1,
  kStateExit = 2,
};

enum ContextOwns : uint8_t {
  kOwnsDefines = 0x01,
  kOwnsGlobals = 0x02,
  kOwnsFunctions = 0x04,
  kOwnsLibraries = 0x08,
  kOwnsCallbacks = 0x10,
  kOwnsAll = 0x1F,
};

enum ReturnMode : uint8_t {
  kReturnOwned = 0,
  kReturnCopy = 1,
  kReturnBorrowed = 2,
};

enum ReturnWanted : uint8_t {
  kWantVar = 0,
  kWantNumber = 1,
  kWantNothing = 2,
};

// ORDER CONTEXT: the first ten fields are copied from the parent when a
// child is made, so a child shares its parent's tables unless it owns them.
struct Context {
  DefineTable* defines;
  VarTable* globals;
  EnvironmentObject* environment;
  FunctionListEntry* functions;
  LibraryRecord* libraries;
  CallbackEntry* callbacks;
  Token* currentToken;
  const char* readingFile;  // while source is read it wins over currentToken
  uint32_t readingLine;
  ConsoleWindow* window;
  // -- end of the fields copied from the parent
  Context* parent;
  Context* child = nullptr;
  // ListOwner(this, kOwnsFunctions), kept so that finding it does not walk
  // the contexts of a deep nesting; null where it was not set.
  Context* functionOwner = nullptr;
  EvalStack* args;
  FunctionRecord* function;
  Var* returnValue = nullptr;
  Var** locals = nullptr;
  void* libraryData = nullptr;
  uint32_t argc;
  int32_t exitCode = 0;
  // The small fields side by side, so that a call's context starts them
  // with a store or two.
  uint16_t state = kStateNone;
  uint8_t owns;
  uint8_t returnMode = 0;
  // What the caller does with the value returned (ReturnWanted). One that
  // takes a number as it is gets it in [returnNumberType] (kTypeInt or
  // kTypeFloat, 0 for none) and the value fields, and no Var is made; one
  // that drops the value gets none made at all.
  uint8_t returnWanted = 0;
  uint8_t returnNumberType = 0;
  // Read only after [returnNumberType] says which holds the number, so a
  // call's context leaves them unset.
  int32_t returnInt;
  double returnFloat;
};

// A child shares its ancestors' tables and lists by copying their head
// pointers, so an entry added through a call's context must go to the
// context that owns the list ([ownsBit]), or it would vanish with the call.
inline Context* ListOwner(Context* context, uint8_t ownsBit) {
  Context* owner = context;
  while (!(owner->owns & ownsBit) && owner->parent) owner = owner->parent;
  return owner;
}
