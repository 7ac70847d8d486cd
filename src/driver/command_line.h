// Command-line words, the file-or-code test, and path and text helpers
// shared by the driver, the preprocessor and bind.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The operator characters and the whitespace set shared with the tokenizer.
extern const char kOperatorCharacters[];
extern const char kWhitespaceCharacters[];

// Run mode bits passed to the program run.
enum RunMode : int {
  kRunFile = 1,  // the text names a script file with arguments
  kRunText = 2,  // the text is itself code
  kRunDecide = 3,
};

// Three consecutive pieces of a path: directory (through the last path
// separator), name (up to the last '.' in it) and extension (from that '.').
struct PathParts {
  size_t dirStart, dirLength;
  size_t nameStart, nameLength;
  size_t extStart, extLength;
};
PathParts SplitPath(const std::string& path);

void TrimWhitespace(std::string& text);
bool StripEnclosingQuotes(std::string& text);

// [programPath] is non-null in a bound executable: it comes first.
std::vector<std::string> SplitArguments(const std::string& text,
                                        const std::string* programPath);

bool LooksLikeFileName(std::vector<std::string>& arguments);
void AddDefaultExtension(std::string& argument);
void FixDoubledBatExtension(std::string& name);

// Takes a leading "/BIND=<Exe>" off [line]; returns the target (the
// platform's program extension, ".exe" on Windows, added when it has none),
// or "" when there is none.
std::string TakeBindOption(std::string& line);

bool EqualsIgnoreCase(const char* a, const char* b);
