// What a program run starts from: code text or a file with its arguments,
// and the command-line words and file-or-code test that decide which.
#pragma once

#include <string>
#include <vector>

// Run mode bits passed to the program run.
enum RunMode : int {
  kRunFile = 1,  // the text names a script file with arguments
  kRunText = 2,  // the text is itself code
  kRunDecide = 3,
};

struct ProgramSource {
  bool isFile = false;
  std::string text;                    // program text, or the file name
  std::vector<std::string> arguments;  // _argv[0] onwards
};

// The text and the arguments of [sourceText], with the file-or-code
// decision made by [mode]. [boundRun]: the bound program's own run, whose
// path comes first.
ProgramSource PrepareSource(const char* sourceText, int mode, bool boundRun);

// [programPath] is non-null in a bound executable: it comes first.
std::vector<std::string> SplitArguments(const std::string& text,
                                        const std::string* programPath);

bool LooksLikeFileName(std::vector<std::string>& arguments);
// True for "-" where it names standard input as the script (hosts).
bool NamesStandardInput(const std::string& argument);
void AddDefaultExtension(std::string& argument);
