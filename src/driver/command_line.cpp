// Command-line words, the file-or-code test, and path and text helpers.
#include "driver/command_line.h"

#include <cstring>

#include "platform/executable_file.h"
#include "platform/platform.h"

// LooksLikeFileName takes most of these as a sign of code, and the environment reader ends a
// member name at the first of them, so a change here shifts both.
const char kOperatorCharacters[] = "+-<>&|=!*/%^~?:,{};()[].'\"`#";
const char kWhitespaceCharacters[] = " \t\n\r";

namespace {

bool IsWhitespace(char c) {
  // strchr also finds the terminating zero of the set, so a zero character has to be ruled out
  // first.
  return c != '\0' && strchr(kWhitespaceCharacters, c) != nullptr;
}

bool IsOperatorCharacter(char c) {
  return c != '\0' && strchr(kOperatorCharacters, c) != nullptr;
}

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// [end] is one past the last character compared, which lets a caller test inside the string: for
// "run.bat.bat" and end 7 the characters 3 to 6 are compared.
bool EndsWithIgnoreCase(const std::string& s, size_t end, const char* tail) {
  size_t n = strlen(tail);
  if (end < n) return false;
  for (size_t i = 0; i < n; i++)
    if (FoldCase(s[end - n + i]) != FoldCase(tail[i])) return false;
  return true;
}

}  // namespace

bool EqualsIgnoreCase(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (FoldCase(*a) != FoldCase(*b)) return false;
  // True only when both strings ended together; "ba" against "bat" stops with one character left
  // over.
  return *a == *b;
}

PathParts SplitPath(const std::string& path) {
  PathParts p{};
  size_t nameStart = 0;
  for (size_t i = 0; i < path.size(); i++)
    if (platform::IsPathSeparator(path[i])) nameStart = i + 1;
  size_t extStart = path.size();
  // Searches backwards and no further than the name, so a dot in a directory is ignored.
  // "run.tar.gz" gives the name "run.tar" and the extension ".gz".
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
  // Blanking the opening quote leaves its removal to TrimWhitespace, which also takes off any
  // whitespace just inside the quotes.
  text[0] = ' ';
  text.pop_back();
  TrimWhitespace(text);
  return true;
}

std::vector<std::string> SplitArguments(const std::string& text,
                                        const std::string* programPath) {
  std::vector<std::string> words;
  if (programPath) words.push_back(*programPath);
  size_t i = 0, n = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (true) {
    while (i < n && blank(text[i])) i++;
    if (i >= n) break;
    std::string word;
    // Quotes group but do not end a word: a"b c"d becomes the single word ab cd. A quote left open
    // runs to the end of the text.
    while (i < n && !blank(text[i])) {
      if (text[i] == '"') {
        i++;
        while (i < n && text[i] != '"') word += text[i++];
        if (i < n) i++;  // the closing quote
      } else {
        word += text[i++];
      }
    }
    words.push_back(word);
  }
  // Callers may rely on at least one word; LooksLikeFileName reads the first without checking.
  if (words.empty()) words.emplace_back();
  return words;
}

void FixDoubledBatExtension(std::string& name) {
  if (name.size() >= 8 && EndsWithIgnoreCase(name, name.size(), ".bat") &&
      EndsWithIgnoreCase(name, name.size() - 4, ".bat"))
    name.resize(name.size() - 4);
}

bool LooksLikeFileName(std::vector<std::string>& arguments) {
  std::string& first = arguments[0];
  FixDoubledBatExtension(first);
  PathParts p = SplitPath(first);
  if (p.nameLength == 0) return false;
  if (p.extLength > 0) {
    std::string ext = first.substr(p.extStart + 1);
    if (EqualsIgnoreCase(ext.c_str(), "vek") ||
        EqualsIgnoreCase(ext.c_str(), "bat"))
      return true;
  }
  // The extension was tested first, so "my-script.vek" is already accepted, while a bare
  // "my-script" fails here on its minus.
  for (char c : first)
    if (IsOperatorCharacter(c) && c != ':' && c != '\\' && c != '.')
      return false;
  if (arguments.size() == 1) return true;
  // "run + 1" is taken as code because its second word starts with an operator; an empty second
  // word does not count as one.
  return !IsOperatorCharacter(arguments[1].empty() ? '\0' : arguments[1][0]);
}

void AddDefaultExtension(std::string& argument) {
  // A trailing dot counts as an extension of length 1, so "run." stays as it is.
  if (SplitPath(argument).extLength == 0) argument += ".vek";
}

std::string TakeBindOption(std::string& line) {
  static const char kOption[] = "/BIND=";
  const size_t optionLength = sizeof kOption - 1;
  if (line.size() < optionLength) return std::string();
  for (size_t i = 0; i < optionLength; i++)
    if (FoldCase(line[i]) != FoldCase(kOption[i])) return std::string();
  size_t end = optionLength;
  while (end < line.size() && !IsWhitespace(line[end])) end++;
  std::string target = line.substr(optionLength, end - optionLength);
  if (target.empty()) return target;
  // ".exe" on Windows; host programs carry no extension.
  if (SplitPath(target).extLength == 0)
    target += platform::DefaultExecutableExtension();
  // Only the option is blanked; trimming then removes the gap, so "/BIND=a.exe s.vek" leaves
  // "s.vek".
  line.replace(0, end, end, ' ');
  TrimWhitespace(line);
  return target;
}
