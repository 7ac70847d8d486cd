// Character classes of source text: line end, whitespace, operator
// characters and word characters (everything else).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/text.h"

enum CharClass : uint8_t {
  kCharWord = 0,  // letters, digits, '_', '$', '@', '\\', bytes above 127...
  kCharEnd = 1,   // the zero byte ending a line
  kCharSpace = 2,
  kCharOperator = 3,
};

// The class of every byte, made once from the shared character sets.
const uint8_t* CharClassTable();

inline CharClass ClassOf(char c) {
  return static_cast<CharClass>(CharClassTable()[static_cast<uint8_t>(c)]);
}
inline bool IsSourceSpace(char c) { return ClassOf(c) == kCharSpace; }
