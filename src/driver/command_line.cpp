// The bind option of the command line.
#include "driver/command_line.h"

#include "base/text.h"
#include "platform/executable_file.h"
#include "platform/platform.h"

std::string TakeBindOption(std::string& line) {
  static const char kOption[] = "/BIND=";
  const size_t optionLength = sizeof kOption - 1;
  if (line.size() < optionLength) return std::string();
  for (size_t i = 0; i < optionLength; i++)
    if (FoldLetter(line[i]) != FoldLetter(kOption[i])) return std::string();
  size_t end = optionLength;
  while (end < line.size() && !IsWhitespace(line[end])) end++;
  std::string target = line.substr(optionLength, end - optionLength);
  if (target.empty()) return target;
  // ".exe" on Windows; host programs carry no extension.
  if (SplitPath(target).extLength == 0)
    target += platform::DefaultExecutableExtension();
  line.replace(0, end, end, ' ');
  TrimWhitespace(line);
  return target;
}
