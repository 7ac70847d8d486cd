// The code table: the text of every token code that messages can name.
#include <cstddef>

#include "frontend/token.h"

namespace {

// One row of the table. Texts repeat, such as ")" for both a closed grouping and a closed call, so
// a text does not lead back to one code.
struct CodeText {
  uint16_t code;
  const char* text;
};

// ORDER TOKEN
constexpr CodeText kCodeTable[] = {
    {kTokGroupClose, ")"},
    {kTokIndexClose, "]"},
    {kTokBlockOpen, "{"},
    {kTokBlockClose, "}"},
    {kTokCallClose, ")"},
    {kTokLabel, ":"},
    {kTokSemicolon, ";"},
    {kTokBreak, "BREAK"},
    {kTokContinue, "CONTINUE"},
    {kTokGoto, "GOTO"},
    {kTokCaseColon, ":"},
    {kTokReturn, "RETURN"},
    {kTokIf, "IF"},
    {kTokElse, "ELSE"},
    {kTokSwitch, "SWITCH"},
    {kTokCase, "CASE"},
    {kTokDefault, "DEFAULT"},
    {kTokWhile, "WHILE"},
    {kTokDo, "DO"},
    {kTokFor, "FOR"},
    {kTokGroupOpen, "("},
    {kTokCallOpenName, "("},
    {kTokCallOpenFound, "("},
    {kTokArgComma, ","},
    {kTokComma, ","},
    {kTokCondColon, ":"},
    {kTokAssign, "="},
    {kTokMulAssign, "*="},
    {kTokDivAssign, "/="},
    {kTokModAssign, "%="},
    {kTokAddAssign, "+="},
    {kTokSubAssign, "-="},
    {kTokAndAssign, "&="},
    {kTokXorAssign, "^="},
    {kTokOrAssign, "|="},
    {kTokShlAssign, "<<="},
    {kTokShrAssign, ">>="},
    {kTokQuestion, "?"},
    {kTokLogOr, "||"},
    {kTokLogAnd, "&&"},
    {kTokBitOr, "|"},
    {kTokBitXor, "^"},
    {kTokBitAnd, "&"},
    {kTokEq, "=="},
    {kTokNe, "!="},
    {kTokLt, "<"},
    {kTokLe, "<="},
    {kTokGt, ">"},
    {kTokGe, ">="},
    {kTokShl, "<<"},
    {kTokShr, ">>"},
    {kTokAdd, "+"},
    {kTokSub, "-"},
    {kTokMul, "*"},
    {kTokDiv, "/"},
    {kTokMod, "%"},
    {kTokNot, "!"},
    {kTokBitNot, "~"},
    {kTokUnaryPlus, "+"},
    {kTokUnaryMinus, "-"},
    {kTokIncrement, "++"},
    {kTokDecrement, "--"},
    {kTokIndexOpen, "["},
    {kTokMember, "."},
};
// Counts the rows, so one dropped or added by accident stops the build; a new code with a text
// needs a row and a 65 here. Swapped texts go unnoticed.
static_assert(sizeof kCodeTable / sizeof kCodeTable[0] == 64);

}  // namespace

// Scans from the top; the order of rows does not matter while each code has one. Names, constants
// and markers have no row and get the fallback text. The result is a string literal that callers
// must not free.
const char* TokenText(uint16_t code) {
  for (const CodeText& entry : kCodeTable)
    if (entry.code == code) return entry.text;
  return "UNTRANSLATABLE TOKEN!!";
}
