// Character classes of source text: line end, whitespace, operator
// characters and word characters (everything else).
#pragma once

#include <cstddef>
#include <cstdint>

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

inline char FoldLetter(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// FNV-1a over the bytes with ASCII letters folded: names that are equal in
// any letter case hash alike.
inline uint32_t FoldedHash(const char* name, size_t length) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < length; i++)
    h = (h ^ static_cast<uint8_t>(FoldLetter(name[i]))) * 16777619u;
  return h;
}
