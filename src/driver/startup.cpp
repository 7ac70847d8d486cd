// Start-up state, the command-line driver and the banner.
#include "driver/startup.h"

#include "base/context.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/standard_streams.h"
#include "base/text.h"
#include "driver/bind.h"
#include "driver/command_line.h"
#include "driver/program_context.h"
#include "driver/shell.h"
#include "engine/program_run.h"
#include "frontend/preprocessor.h"
#include "platform/platform.h"

namespace {

void WriteMessage(Context* context, int index) {
  WriteStandardOutput(context, MessageText(index));
}

// True when [name] is a script or batch file the file search finds.
bool NamesScriptFile(std::string name) {
  FixDoubledBatExtension(name);
  AddDefaultExtension(name);
  PathParts p = SplitFileSystemPath(name);
  if (p.extLength == 0) return false;  // a bare dot
  const char* ext = name.c_str() + p.extStart + 1;
  std::string full;
  return (EqualsIgnoreCase(ext, "vek") || EqualsIgnoreCase(ext, "bat")) &&
         FindSourceFile(name, &full);
}

// The mode for a command line, and in [text] what runs. Quotes around the
// whole line make it code, unless they hold a script or batch file the
// search finds: file associations, drag and drop and launchers quote the
// file they pass, which then runs as if it had come unquoted.
int CommandLineMode(const std::string& line, std::string* text) {
  std::string code = line;
  *text = line;
  if (!StripEnclosingQuotes(code)) return kRunDecide;
  // "my job.vek" "an argument": the file and its arguments.
  if (line[0] == '"' && NamesScriptFile(SplitArguments(line, nullptr)[0]))
    return kRunFile;
  if (NamesScriptFile(code)) {
    *text = '"' + code + '"';
    return kRunFile;
  }
  *text = code;
  return kRunText;
}

}  // namespace

void InitStartupState() {
  StartupState& g_startup = Startup();
  g_startup.isWindowsNT = platform::IsWindowsNT();
  std::string module = platform::ModulePath();
  PathParts p = SplitPath(module);
  g_startup.programDirectory = module.substr(0, p.dirLength);
  g_startup.programFileName = module.substr(p.nameStart);
  g_startup.windowsDirectory = platform::WindowsDirectory();
  g_startup.bound = IsBound();
}

void PrintBanner(Context* context) {
  WriteStandardOutput(
      context, FormatText(MessageText(kMsgBanner), kVersionMajor, kVersionMinor,
                          kVersionString)
                   .c_str());
  // The usage texts must keep consecutive numbers for this loop; two of them hold %s conversions
  // and are formatted first.
  for (int index = kMsgSyntax; index <= kMsgExample2; index++) {
    if (index == kMsgUsageVekFile) {
      WriteStandardOutput(context,
                          FormatText(MessageText(index), "vek").c_str());
    } else if (index == kMsgUsageBatch) {
      WriteStandardOutput(context, FormatText(MessageText(index), "BAT",
                                              "GOTO TAVRO_EXIT", ":TAVRO_EXIT")
                                       .c_str());
    } else {
      WriteMessage(context, index);
    }
  }
  for (int index = kMsgContact1; index <= kMsgContact3; index++)
    WriteMessage(context, index);
}

int RunCommandLine(std::string commandLine, ConsoleWindow* console) {
  TrimWhitespace(commandLine);
  Context* top = NewProgramContext(console);
  int result = 255;
  if (Startup().bound) {
    RunBoundProgram(top, commandLine, &result);
  } else if (commandLine.empty()) {
    result = RunShell(top);
  } else {
    Startup().bindTarget = TakeBindOption(commandLine);
    std::string text;
    int mode = CommandLineMode(commandLine, &text);
    if (!Startup().bindTarget.empty()) {
      BindProgram(top, text, mode, &result);
    } else {
      RunCode(top, text.c_str(), true, mode, nullptr, &result);
    }
  }
  // Closing the console during the run leaves an exit request of 255 in the
  // top context, which outweighs the program's own result.
  if (top->state == kStateExit) result = top->exitCode;
  DestroyProgramContext(top);
  return result;
}
