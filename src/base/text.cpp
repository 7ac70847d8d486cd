// Text helpers shared by every layer.
#include "base/text.h"

#include <cstring>

#include "platform/platform.h"

// Classifies characters, compares text with ASCII letters folded, splits paths and trims strings.
// Both path splitters share one scan and return offsets into the caller's string, not copies. The
// trimming, quote and extension helpers change their argument in place.
const char kOperatorCharacters[] = "+-<>&|=!*/%^~?:,{};()[].'\"`#";
const char kWhitespaceCharacters[] = " \t\n\r";

bool IsWhitespace(char c) {
  // strchr also finds the terminating zero, so without the first test a zero byte would count as
  // whitespace.
  return c != '\0' && strchr(kWhitespaceCharacters, c) != nullptr;
}

bool IsOperatorCharacter(char c) {
  return c != '\0' && strchr(kOperatorCharacters, c) != nullptr;
}

bool EndsWithIgnoreCase(const std::string& s, size_t end, const char* tail) {
  size_t n = strlen(tail);
  // Keeps end - n from wrapping below zero when the tail is longer than the text.
  if (end < n) return false;
  for (size_t i = 0; i < n; i++)
    if (FoldLetter(s[end - n + i]) != FoldLetter(tail[i])) return false;
  return true;
}

bool EqualsIgnoreCase(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (FoldLetter(*a) != FoldLetter(*b)) return false;
  return *a == *b;
}

namespace {

PathParts SplitPathAt(const std::string& path, bool withDirectorySeparators) {
  PathParts p{};
  size_t nameStart = 0;
  for (size_t i = 0; i < path.size(); i++)
    if (platform::IsPathSeparator(path[i]) ||
        (withDirectorySeparators && platform::IsDirectorySeparator(path[i])))
      nameStart = i + 1;
  size_t extStart = path.size();
  // Stops at nameStart, so a dot in a directory name is not taken. "a.b.c" gives the name "a.b"
  // and the extension ".c"; without a dot the extension is empty.
  for (size_t i = path.size(); i > nameStart; i--)
    if (path[i - 1] == '.') {
      extStart = i - 1;
      break;
    }
  p.dirStart = 0;
  p.dirLength = nameStart;
  p.nameStart = nameStart;
  p.nameLength = extStart - nameStart;
  p.extStart = extStart;
  p.extLength = path.size() - extStart;
  return p;
}

}  // namespace

PathParts SplitPath(const std::string& path) {
  return SplitPathAt(path, false);
}

PathParts SplitFileSystemPath(const std::string& path) {
  return SplitPathAt(path, true);
}

void TrimWhitespace(std::string& text) {
  size_t end = text.size();
  while (end > 0 && IsWhitespace(text[end - 1])) end--;
  size_t start = 0;
  while (start < end && IsWhitespace(text[start])) start++;
  text = text.substr(start, end - start);
}

bool StripEnclosingQuotes(std::string& text) {
  if (text.size() <= 1) return false;
  char q = text[0];
  if ((q != '"' && q != '\'' && q != '`') || text.back() != q) return false;
  // The opening quote becomes a blank, which the trim then removes along with whitespace inside
  // the quotes.
  text[0] = ' ';
  text.pop_back();
  TrimWhitespace(text);
  return true;
}

void FixDoubledBatExtension(std::string& name) {
  if (name.size() >= 8 && EndsWithIgnoreCase(name, name.size(), ".bat") &&
      EndsWithIgnoreCase(name, name.size() - 4, ".bat"))
    name.resize(name.size() - 4);
}
