// The token record and the token codes, which every layer reads: the
// values model knows operators by their codes, errors find source positions
// through the markers.
#pragma once

#include <cstddef>
#include <cstdint>

struct Context;

// ORDER TOKEN: codes are the values written to the tokenized-code stream;
// operator codes carry their binding level in the high byte.
enum TokenCode : uint16_t {
  kTokFile = 0x0001,         // FILE marker, data = file name or null
  kTokLine = 0x0002,         // LINE marker, data = line number
  kTokPlaceholder = 0x0004,  // also left in place of an unmatched ")"
  kTokName = 0x0005,
  kTokConstant = 0x0006,
  kTokLocal = 0x0007,
  kTokGroupClose = 0x0008,
  kTokIndexClose = 0x0009,
  kTokBlockOpen = 0x000a,
  kTokBlockClose = 0x000b,
  kTokCallClose = 0x000c,
  kTokLabel = 0x000d,
  kTokSemicolon = 0x000e,
  kTokBreak = 0x000f,
  kTokContinue = 0x0010,
  kTokGoto = 0x0011,
  kTokCaseColon = 0x0012,
  kTokReturn = 0x0013,
  kTokIf = 0x0015,
  kTokElse = 0x0016,
  kTokSwitch = 0x0017,
  kTokCase = 0x0018,
  kTokDefault = 0x0019,
  kTokWhile = 0x001a,
  kTokDo = 0x001b,
  kTokFor = 0x001c,
  kTokGroupOpen = 0x001d,
  kTokCallOpenName = 0x001e,   // data = function name
  kTokCallOpenFound = 0x001f,  // data = function record
  kTokArgComma = 0x0020,
  kTokComma = 0x0021,
  kTokCondColon = 0x0022,
  kTokAssign = 0x0101,
  kTokMulAssign = 0x0102,
  kTokDivAssign = 0x0103,
  kTokModAssign = 0x0104,
  kTokAddAssign = 0x0105,
  kTokSubAssign = 0x0106,
  kTokAndAssign = 0x0107,
  kTokXorAssign = 0x0108,
  kTokOrAssign = 0x0109,
  kTokShlAssign = 0x010a,
  kTokShrAssign = 0x010b,
  kTokQuestion = 0x0201,
  kTokLogOr = 0x0301,
  kTokLogAnd = 0x0401,
  kTokBitOr = 0x0501,
  kTokBitXor = 0x0601,
  kTokBitAnd = 0x0701,
  kTokEq = 0x0801,
  kTokNe = 0x0802,
  kTokLt = 0x0901,
  kTokLe = 0x0902,
  kTokGt = 0x0903,
  kTokGe = 0x0904,
  kTokShl = 0x0a01,
  kTokShr = 0x0a02,
  kTokAdd = 0x0b01,
  kTokSub = 0x0b02,
  kTokMul = 0x0c01,
  kTokDiv = 0x0c02,
  kTokMod = 0x0c03,
  kTokNot = 0x0d01,
  kTokBitNot = 0x0d02,
  kTokUnaryPlus = 0x0d03,
  kTokUnaryMinus = 0x0d04,
  kTokIncrement = 0x0d05,
  kTokDecrement = 0x0d06,
  kTokIndexOpen = 0x0e01,
  kTokMember = 0x0e02,  // data = member name
};

// code and data stay the first two fields: the evaluator keeps operator
// tokens on its stack as items of that shape.
struct ExprPlan;

struct Token {
  uint16_t code;
  intptr_t data;
  Token* prev;
  Token* next;
  Token* link;
  // The evaluator's prepared form of the expression that starts here, made
  // on first use; freed with the token through the hook below.
  ExprPlan* plan = nullptr;
};

// Frees a token's prepared expression; set by the evaluator when it makes
// its first one.
extern void (*g_freeExprPlan)(ExprPlan* plan);

// Codes up to 3 are markers: never executed, never written to a stream.
inline bool IsMarker(const Token* t) { return t->code <= 0x0003; }

// Source position for messages; false when there is none. While source is
// read, the context's reading file and line answer; otherwise the markers
// before the current token do.
bool TokenPosition(Context* context, const char** file, unsigned* line);
