// Names as the value model keeps them: own copies, compared without regard
// to the case of ASCII letters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/text.h"

namespace values {

// [a] (zero-terminated, [aLength] bytes) against [length] bytes of [b].
inline bool NamesEqual(const char* a, size_t aLength, const char* b,
                       size_t length) {
  return aLength == length && FoldedEqual(a, b, length);
}

// The first eight bytes of a name of [length] bytes, letters folded, in
// one word (zero past the end): two names of at most eight bytes are equal
// exactly when their lengths and keys are, and longer ones differ when
// their keys do.
inline uint64_t FoldedKey(const char* name, size_t length) {
  return folded::FoldWord(length >= 8 ? folded::Load8(name)
                                      : folded::LoadPart(name, length));
}

// The same for two zero-terminated names.
inline bool TerminatedNamesEqual(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (*a != *b) {
      if (FoldLetter(*a) != FoldLetter(*b)) return false;
    } else if (*a == '\0') {
      return true;
    }
  }
}

// Copies [length] bytes of [text] and a terminator into [small] when they
// fit in [smallSize], else into a new allocation.
char* CopyName(const char* text, size_t length, char* small, size_t smallSize);

// Frees a copy made by CopyName with the same [small].
void FreeName(char* name, const char* small);

}  // namespace values
