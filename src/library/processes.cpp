// The command runner: script commands run in this process as programs of
// their own, other commands are started and waited for or left running.
#include "library/processes.h"

#include <cstdio>

#include "base/context.h"
#include "base/text.h"
#include "engine/call.h"
#include "engine/program_run.h"
#include "library/waits.h"

namespace {

constexpr uint32_t kExitCheckInterval = 750;
constexpr int kStandardStreamCount = 3;

RedirectionReader g_redirectionReader = nullptr;

std::FILE* StandardFile(int k) {
  std::FILE* const streams[kStandardStreamCount] = {stdin, stdout, stderr};
  return streams[k];
}

bool IsLineSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
constexpr int32_t kStillActive = 259;

bool IsScriptPath(const std::string& path) {
  return path.size() >= 5 &&
         EqualsIgnoreCase(path.c_str() + path.size() - 4, ".VEK");
}

// A found path with blanks stays one word for the program's parser.
std::string PathWord(const std::string& path) {
  if (path.find_first_of(" \t") == std::string::npos) return path;
  return "\"" + path + "\"";
}

std::string Unquoted(const std::string& word) {
  std::vector<std::string> words = CommandWords(word, false);
  return words.empty() ? std::string() : words[0];
}

// Each standard stream that a script redirected to a file is handed to the
// program as that file, from where the stream stands.
void SetStandardStreams(Context* context, platform::ProcessStart* start) {
  for (int k = 0; k < kStandardStreamCount; k++) {
    std::string file;
    if (!g_redirectionReader || !g_redirectionReader(context, k, &file))
      continue;
    std::FILE* stream = StandardFile(k);
    std::fflush(stream);
    start->standard[k].file = file;
    const long at = std::ftell(stream);
    start->standard[k].position = at < 0 ? 0 : at;
  }
}

// The redirected streams go on where the program left their files.
void TakeBackPositions(platform::Process* process) {
  for (int k = 0; k < kStandardStreamCount; k++) {
    const int64_t at = platform::RedirectionPosition(process, k);
    if (at >= 0) std::fseek(StandardFile(k), static_cast<long>(at), SEEK_SET);
  }
}

bool WaitForExit(Context* context, platform::Process* process,
                 int32_t* result) {
  int32_t code = kStillActive;
  for (;;) {
    switch (platform::WaitForProcess(context->window, process,
                                     kExitCheckInterval, WaitShouldStop,
                                     context, &code)) {
      case platform::ProcessWait::kEnded:
        *result = code;
        return true;
      case platform::ProcessWait::kRunning:
        continue;
      case platform::ProcessWait::kStopped:
      case platform::ProcessWait::kFailed:
        *result = -1;
        return false;
    }
  }
}

bool StartCommand(Context* context, platform::ProcessMode mode,
                  platform::ProcessStart* start, int32_t* result) {
  start->mode = mode;
  if (mode == platform::ProcessMode::kWait) SetStandardStreams(context, start);
  platform::Process* process = platform::StartProcess(*start);
  if (!process) return true;
  bool ok = true;
  if (mode == platform::ProcessMode::kWait) {
    ok = WaitForExit(context, process, result);
    TakeBackPositions(process);
  } else {
    *result = platform::AwaitProcessWindow(context->window, process,
                                           WaitShouldStop, context);
  }
  platform::CloseProcess(process);
  if (mode == platform::ProcessMode::kOverlay) RequestExit(context, 0);
  return ok;
}

}  // namespace

std::vector<std::string> CommandWords(std::string_view text, bool keepQuotes) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size() && IsLineSpace(text[at])) at++;
  while (at < text.size()) {
    std::string word;
    while (at < text.size() && text[at] != ' ') {
      if (text[at] != '"') {
        word += text[at++];
        continue;
      }
      const size_t close = text.find('"', at + 1);
      const size_t end = close == std::string_view::npos ? text.size() : close;
      if (keepQuotes) word += '"';
      word.append(text.substr(at + 1, end - at - 1));
      if (keepQuotes && close != std::string_view::npos) word += '"';
      at = close == std::string_view::npos ? end : end + 1;
    }
    words.push_back(std::move(word));
    while (at < text.size() && IsLineSpace(text[at])) at++;
  }
  return words;
}

void SetRedirectionReader(RedirectionReader reader) {
  g_redirectionReader = reader;
}

bool RunCommand(Context* context, platform::ProcessMode mode,
                const std::string& commandText,
                const std::vector<std::string>* arguments, int32_t* result) {
  *result = -1;
  std::string rest;
  const std::string word = CommandWord(commandText, &rest);
  if (arguments) {
    for (const std::string& argument : *arguments) rest += " " + argument;
  }
  std::string path;
  const bool found = FindCommand(context, word, &path);
  if (IsScriptPath(found ? path : word)) {
    int code = 255;
    const std::string line = (found ? PathWord(path) : word) + rest;
    const bool ok = RunCode(context, line.c_str(), true,
                            kRunFile | kRunFreshGlobals, nullptr, &code);
    *result = code;
    return ok;
  }
  platform::ProcessStart start;
  start.path = found ? path : Unquoted(word);
  start.commandLine = (found ? PathWord(path) : word) + rest;
  start.words.push_back(start.path);
  for (std::string& w :
       CommandWords(std::string_view(commandText).substr(word.size()), false))
    start.words.push_back(std::move(w));
  if (arguments) {
    for (const std::string& argument : *arguments)
      start.words.push_back(argument);
  }
  return StartCommand(context, mode, &start, result);
}
