// Text helpers every layer shares: the character sets of source text, ASCII
// case folding and comparison, trimming and quotes, and the parts of a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/folded_hash.h"

// The operator characters and the whitespace set of source text.
extern const char kOperatorCharacters[];
extern const char kWhitespaceCharacters[];

bool IsWhitespace(char c);
bool IsOperatorCharacter(char c);

inline char FoldLetter(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool EqualsIgnoreCase(const char* a, const char* b);

// True when the [end] bytes of [s] end with [tail], letter case ignored.
bool EndsWithIgnoreCase(const std::string& s, size_t end, const char* tail);

void TrimWhitespace(std::string& text);

// Takes one pair of enclosing quotes ("...", '...' or `...`) off [text] and
// trims it; false when it has none.
bool StripEnclosingQuotes(std::string& text);

// "name.bat.bat" loses its second ".bat".
void FixDoubledBatExtension(std::string& name);

// Three consecutive pieces of a path: directory (through the last path
// separator), name (up to the last '.' in it) and extension (from that '.').
struct PathParts {
  size_t dirStart, dirLength;
  size_t nameStart, nameLength;
  size_t extStart, extLength;
};
PathParts SplitPath(const std::string& path);
// SplitPath for a name handed to the file system, whose directory part also
// ends at the last separator the file system takes ('/' on Windows).
PathParts SplitFileSystemPath(const std::string& path);
