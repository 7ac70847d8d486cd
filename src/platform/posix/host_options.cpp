// --help, -h and --version for the host program: its usage, naming the
// program as the shell calls it, and the version line of the banner.
#include "platform/posix/host_options.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "base/messages.h"
#include "base/startup_facts.h"

namespace {

void Write(const std::string& text) { std::fputs(text.c_str(), stdout); }

void WriteVersion() {
  Write(FormatText(MessageText(kMsgBanner), kVersionMajor, kVersionMinor,
                   kVersionString));
}

// The banner's usage, with the host program's name and what a shell user
// needs besides: "-" for standard input and how to quote code.
void WriteUsage() {
  const std::string& own = Startup().programFileName;
  const char* name = own.empty() ? "tavro" : own.c_str();
  WriteVersion();
  Write(FormatText(MessageText(kMsgHostSyntax), name));
  Write(MessageText(kMsgUsageBind));
  Write(FormatText(MessageText(kMsgHostUsageCode), name));
  Write(FormatText(MessageText(kMsgUsageVekFile), "vek"));
  Write(FormatText(MessageText(kMsgUsageBatch), "BAT", "GOTO TAVRO_EXIT",
                   ":TAVRO_EXIT"));
  Write(MessageText(kMsgHostUsageStandardInput));
  Write(MessageText(kMsgUsageArgs));
  Write(FormatText(MessageText(kMsgHostExamples), name, name, name));
}

}  // namespace

bool RunHostOption(const char* argument) {
  if (std::strcmp(argument, "--help") == 0 ||
      std::strcmp(argument, "-h") == 0) {
    WriteUsage();
    return true;
  }
  if (std::strcmp(argument, "--version") == 0) {
    WriteVersion();
    return true;
  }
  return false;
}
