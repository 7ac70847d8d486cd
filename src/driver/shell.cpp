// The interactive shell: the banner, the start-up scripts, the prompt,
// and each typed line run as a command until EXIT or the end of input.
#include "driver/shell.h"

#include <cstdlib>
#include <string>

#include "base/context.h"
#include "base/run_flags.h"
#include "base/text.h"
#include "console/key_queue.h"
#include "driver/shell_state.h"
#include "driver/startup.h"
#include "engine/program_run.h"
#include "library/processes.h"
#include "library/vek_library.h"
#include "platform/platform.h"
#include "stdlib/console_routing.h"

namespace {

constexpr const char kDefaultPrompt[] = "[Tavro  $P]: ";
constexpr const char kAutoload[] = "autoload.vek";
constexpr const char kAutoexec[] = "autoexec.vek";

// A start-up script found by the command search; one that is missing is
// passed over, one that fails has shown its error and the shell goes on.
void RunStartupScript(Context* context, const char* name, bool callMain) {
  std::string path;
  if (!FindCommand(context, name, &path)) return;
  const std::string source = "\"" + path + "\"";
  int result = 0;
  VekInterpret(context, source.c_str(), callMain, kRunFile, nullptr, &result);
}

std::string PromptText(Context* context) {
  VekUpdateEnvironment(context);
  const char* prompt = getenv("PROMPT");
  const std::string format = prompt ? prompt : kDefaultPrompt;
  std::string text;
  for (size_t i = 0; i < format.size(); i++) {
    if (format[i] != '$') {
      text += format[i];
      continue;
    }
    if (++i == format.size()) break;
    switch (format[i]) {
      case 'p':
      case 'P':
        text += platform::CurrentDirectory();
        break;
      case 'g':
      case 'G':
        text += '>';
        break;
      case 'e':
      case 'E':
        text += '\x1b';
        break;
      case 'h':
      case 'H':
        text += '\b';
        break;
      default:
        text += format[i];
        break;
    }
  }
  return text;
}

// The command filter gets the line by reference and leaves the command
// in it; its answer is not used.
void FilterCommand(ShellState* state, std::string* line) {
  FunctionRecord* filter = ShellFilterFunction(state, kCommandFilter);
  if (!filter) return;
  Var* text = NewString(*line);
  VekArgList* list = VekArgListNew();
  VekArgListAdd(list, text, true);
  Var* result = nullptr;
  VekCallFunction(state->context, filter, list, &result);
  *line = VekDimension(text) == 1 && VekDataType(text) == VekTypeByte
              ? std::string(TextOf(text))
              : std::string();
  VekArgListFree(list);
}

bool ReadCommand(ShellState* state, std::string* line) {
  const std::string prompt = PromptText(state->context);
  ConsoleWrite(state->context, prompt.data(), 1, prompt.size(), stdout);
  if (!EditLine(state, line)) return false;
  TrimWhitespace(*line);
  FilterCommand(state, line);
  return state->context->state == kStateNone && !g_quitFlag;
}

}  // namespace

int RunShell(Context* context) {
  ShellState* state = new ShellState{context, {}};
  VekDefineLong(context, "_SHELL_", 1);
  PrintBanner(context);
  RegisterShellLibrary(context, state);
  RunStartupScript(context, kAutoload, false);
  RunStartupScript(context, kAutoexec, true);
  std::string line;
  while (context->state == kStateNone && ReadCommand(state, &line)) {
    if (line.empty()) continue;
    if (EqualsIgnoreCase(line.c_str(), "EXIT")) break;
    int32_t result = 0;
    if (!RunCommand(context, platform::ProcessMode::kWait, line, nullptr,
                    &result)) {
      break;
    }
  }
  delete state;
  return 0;
}
