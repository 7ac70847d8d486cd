// How the evaluator reads tokens: binding levels and operand kinds, shared
// by the evaluator and the plans it prepares.
#pragma once

#include <cstdint>

#include "frontend/token.h"

namespace expr_tokens {

constexpr int kLevelUnary = 0x0d;
constexpr int kLevelPostfix = 0x0e;

// An operator's binding level: the high byte of its code (0 for the rest).
inline int Level(uint16_t code) { return code >> 8; }

inline bool IsPrefixOperator(uint16_t code) {
  return code >= kTokNot && code <= kTokDecrement;
}

inline bool IsVariableOrConstant(const Token* t) {
  return t->code == kTokConstant || t->code == kTokLocal;
}

// Reading a condition that starts with "(", from the token after its ")":
// a ++ or -- there starts the controlled statement ("(x)++"); nothing there
// that binds makes the condition the parenthesized expression alone.
inline bool StartsStatementAfterGroup(const Token* after) {
  return after &&
         (after->code == kTokIncrement || after->code == kTokDecrement);
}
inline bool EndsConditionAfterGroup(const Token* after) {
  return !after || (Level(after->code) == 0 && after->code != kTokComma);
}

// The token NextToken would step to, without making anything current.
inline const Token* PeekNext(const Token* t) {
  for (t = t->next; t && IsMarker(t); t = t->next) {
  }
  return t;
}

// The token NextToken(t) leaves current: the one it steps to, or the last
// marker when only markers follow; null when nothing follows (the current
// token is then left as it was).
inline Token* LandingToken(const Token* t) {
  Token* landing = nullptr;
  for (Token* next = t->next; next; next = next->next) {
    landing = next;
    if (!IsMarker(next)) break;
  }
  return landing;
}

}  // namespace expr_tokens
