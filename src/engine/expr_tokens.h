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

// The token NextToken would step to, without making anything current.
inline const Token* PeekNext(const Token* t) {
  for (t = t->next; t && IsMarker(t); t = t->next) {
  }
  return t;
}

}  // namespace expr_tokens
