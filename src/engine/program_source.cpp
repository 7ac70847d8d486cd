// Program sources: the words of a command line and the file-or-code test.
#include "engine/program_source.h"

#include "base/startup_facts.h"
#include "base/text.h"
#include "platform/platform.h"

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
  if (words.empty()) words.emplace_back();
  return words;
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
  for (char c : first)
    if (IsOperatorCharacter(c) && c != ':' && c != '\\' && c != '.')
      return false;
  if (arguments.size() == 1) return true;
  return !IsOperatorCharacter(arguments[1].empty() ? '\0' : arguments[1][0]);
}

bool NamesStandardInput(const std::string& argument) {
  return argument == "-" && platform::DashIsStandardInput();
}

void AddDefaultExtension(std::string& argument) {
  if (SplitFileSystemPath(argument).extLength == 0) argument += ".vek";
}

ProgramSource PrepareSource(const char* sourceText, int mode, bool boundRun) {
  ProgramSource source;
  const std::string given = sourceText ? sourceText : "";
  std::string text = given;
  TrimWhitespace(text);
  int kind = mode & kRunDecide;
  if (kind != kRunText) {
    std::string programPath = ProgramPath();
    source.arguments = SplitArguments(text, boundRun ? &programPath : nullptr);
    if (kind == kRunDecide) {
      kind = NamesStandardInput(source.arguments[0]) ||
                     LooksLikeFileName(source.arguments)
                 ? kRunFile
                 : kRunText;
    }
  }
  source.isFile = kind == kRunFile;
  if (source.isFile) {
    if (!NamesStandardInput(source.arguments[0]))
      AddDefaultExtension(source.arguments[0]);
    source.text = source.arguments[0];
  } else {
    // Code keeps the blanks that end its last line: a directive there
    // reads as the same line in a file would.
    source.text = given;
    source.arguments.assign(1, ProgramPath());
  }
  return source;
}
