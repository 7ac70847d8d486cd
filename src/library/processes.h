// Commands as a command interpreter starts them: the search along the
// command path and the runner behind spawn and the interactive shell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

struct Context;

// The full path of the command [name] (quotes around it removed), looked
// for in the current directory, the VEKPATH setting, the Windows
// directory, the program directory, VEKPATH and PATH. False when it is not
// found; a name too long for a Windows path is never found.
bool FindCommand(Context* context, const std::string& name,
                 std::string* fullPath);

// The command word of [text]: up to the first blank or tab that is not
// inside quotes around the word's start. [rest] gets what follows it.
std::string CommandWord(const std::string& text, std::string* rest);

// The command text's words: a word ends at a blank, blanks, tabs and line
// ends between words are skipped, and a double quote runs to the next one
// (the quotes stay with [keepQuotes], else they are taken out).
std::vector<std::string> CommandWords(std::string_view text, bool keepQuotes);

// The file that standard stream [k] (0 input, 1 output, 2 error) of
// [context] is redirected to, for the programs the runner waits for; false
// for a stream that is the console's. The standard input and output
// library installs it.
using RedirectionReader = bool (*)(Context* context, int k, std::string* file);
void SetRedirectionReader(RedirectionReader reader);

// Runs [commandText], followed by [arguments] (each one word; null for
// none). A script command runs in this process as a program of its own;
// anything else is started. [result] gets the exit code (kWait), the
// started program's window (kNoWait, kOverlay; a host gives its process
// id) or -1 when nothing could be started. False when the script ended
// with an error or the wait was broken off.
bool RunCommand(Context* context, platform::ProcessMode mode,
                const std::string& commandText,
                const std::vector<std::string>* arguments, int32_t* result);
