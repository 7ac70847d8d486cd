// The structure the tokenizer gives code: linked brackets, the kinds of
// ":", function definitions cut out into lists of their own, and the checks
// for unbalanced code.
#pragma once

#include <cstdint>

#include "frontend/function_record.h"

struct Context;
struct SourceReader;
struct Token;

// The global code, or the one function definition being read.
struct FunctionScope {
  int32_t braces;        // "{" not yet closed
  int32_t callParens;    // call "(" not yet closed
  int32_t groupParens;   // grouping "(" not yet closed
  int32_t brackets;      // "[" not yet closed
  int32_t conditionals;  // "?" still waiting for their ":"
  bool* okFlag;          // the tokenizer's
  char* name;            // own copy
  Token* start;          // the body's "{" (the global code's first "{")
  Context* context;
  FunctionAdditions* additions;  // of the tokenizing run, or null
};

// The scopes of one tokenizing run.
struct ProgramStructure {
  FunctionScope* global;
  FunctionScope* function;  // the open definition, or null
  FunctionScope* current;
  Token* resumeAfter;  // the global token that preceded the open definition
  FunctionAdditions additions;
};

// Makes a scope. For a function ([isGlobal] false, [start] the body's "{"
// right after a call's ")"), also cuts the definition out of the global
// list and checks its parameters; [before] receives the token that preceded
// the definition.
FunctionScope* OpenFunctionScope(Context* context, Token* start, bool isGlobal,
                                 const SourceReader* reader, bool* okFlag,
                                 Token** before);

// Checks the counters (message 34), then makes the scope's function record
// and adds it to the context's function list; frees the scope.
void CloseFunctionScope(FunctionScope* scope);

// Opens the global scope at [globalStart] with its implicit "{" counted.
void BeginProgramStructure(ProgramStructure* structure, Context* context,
                           Token* globalStart, bool* okFlag);

// Handlers for the token [t] now being made; each answers its code.
// OpenBlock may start a function definition.
uint16_t OpenBlock(ProgramStructure* structure, Token* t,
                   const SourceReader* reader);
// When the "}" completes a function, [continueAfter] receives the global
// token after which the tokenizer goes on; otherwise null.
uint16_t CloseBlock(ProgramStructure* structure, Token* t,
                    Token** continueAfter);
uint16_t CloseParen(ProgramStructure* structure, Token* t);
uint16_t CloseIndex(ProgramStructure* structure, Token* t);
// Answers 0 when the ":" made a label of the name before it and no token
// of its own.
uint16_t HandleColon(ProgramStructure* structure, Token* t);

// The end of the script: an unfinished function (message 51) is dropped,
// [placeholder] (or a new token when it belonged to that function) becomes
// the global "}", and the global code's record is made.
void FinishProgramStructure(ProgramStructure* structure, Token* placeholder);
