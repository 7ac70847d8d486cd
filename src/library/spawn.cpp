// spawn: a command started from a script, waited for or left running.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "library/core_functions.h"
#include "library/processes.h"
#include "library/vek_library.h"

namespace {

constexpr int32_t kModeCount = 3;  // P_WAIT, P_NOWAIT, P_OVERLAY

// The command text's words joined by single blanks, quotes kept; an
// empty command is one empty word.
std::string NormalizedCommand(std::string_view text) {
  std::string line;
  for (const std::string& word : CommandWords(text, true)) {
    if (!line.empty()) line += ' ';
    line += word;
  }
  return line;
}

// A byte as one character, numbers as printf writes them, a string as its
// text; false for anything else and for a zero byte.
bool ArgumentText(Var* value, std::string* text) {
  const uint32_t dimension = VekDimension(value);
  const int8_t type = VekDataType(value);
  if (dimension == 1 && type == VekTypeByte) {
    *text = VekIsNull(value) ? std::string() : std::string(TextOf(value));
    return true;
  }
  if (dimension != 0) return false;
  char number[64];
  switch (type) {
    case VekTypeByte:
      if (VekGetByte(value) == 0) return false;
      *text = std::string(1, static_cast<char>(VekGetByte(value)));
      return true;
    case VekTypeInt:
      snprintf(number, sizeof number, "%" PRId32, VekGetLong(value));
      *text = number;
      return true;
    case VekTypeFloat:
      snprintf(number, sizeof number, "%f", VekGetFloat(value));
      *text = number;
      return true;
    default:
      return false;
  }
}

bool AddArgument(Context* vekcontext, Var* value,
                 std::vector<std::string>* arguments) {
  std::string text;
  if (!ArgumentText(value, &text)) {
    VekLibErrorPrintf(vekcontext, MessageText(kMsgSpawnParameterNotText),
                      static_cast<int>(arguments->size() + 1));
    return false;
  }
  arguments->push_back(std::move(text));
  return true;
}

bool IsArrayOfArguments(Var* value) {
  const uint32_t dimension = VekDimension(value);
  return dimension > 1 || (dimension == 1 && VekDataType(value) != VekTypeByte);
}

// The further arguments: one array (not a string) gives its elements up
// to a null one; otherwise each argument is one.
bool CollectArguments(Context* vekcontext,
                      std::vector<std::string>* arguments) {
  const uint32_t argc = VekFuncVarCount(vekcontext);
  Var* first = VekFuncVar(vekcontext, 2);
  if (!first) return false;
  if (argc == 3 && IsArrayOfArguments(first)) {
    int32_t min = 0;
    const int32_t max = VekGetSpan(first, &min);
    for (int32_t offset = 0; offset <= max; offset++) {
      Var* element = VekElementVar(first, offset);
      const bool end = VekIsNull(element);
      const bool ok = end || AddArgument(vekcontext, element, arguments);
      VekDestroyVar(element);
      if (end) break;
      if (!ok) return false;
    }
    return true;
  }
  for (uint32_t k = 2; k < argc; k++) {
    Var* value = VekFuncVar(vekcontext, k);
    if (!value || !AddArgument(vekcontext, value, arguments)) return false;
  }
  return true;
}

}  // namespace

// spawn(mode, command [, arguments...])
void Lib_spawn(Context* vekcontext) {
  int32_t mode = 0;
  if (!NumericArgument(vekcontext, 0, &mode)) return;
  if (mode < 0 || mode >= kModeCount) {
    VekLibErrorPrintf(vekcontext, MessageText(kMsgUnknownSpawnMode),
                      static_cast<int>(mode));
    return;
  }
  Var* command = VekFuncVarCheck(vekcontext, 1, VekCheckString);
  if (!command) return;
  std::vector<std::string> arguments;
  std::string text;
  const bool split = VekFuncVarCount(vekcontext) == 2;
  if (split) {
    text = NormalizedCommand(TextOf(command));
  } else {
    text = TextOf(command);
    if (!CollectArguments(vekcontext, &arguments)) return;
  }
  VekUpdateEnvironment(vekcontext);
  std::fflush(nullptr);
  int32_t result = -1;
  RunCommand(vekcontext, static_cast<platform::ProcessMode>(mode), text,
             split ? nullptr : &arguments, &result);
  VekReturnLong(vekcontext, result);
}
