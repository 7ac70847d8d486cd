// Process-wide start-up state, the command-line driver and the banner.
#pragma once

#include <string>

struct Context;
struct ConsoleWindow;

constexpr int kVersionMajor = 2;
constexpr int kVersionMinor = 11;
constexpr const char kVersionString[] = "GA";

struct StartupState {
  bool isWindowsNT = true;
  std::string programDirectory;  // through the last path separator
  std::string programFileName;
  std::string windowsDirectory;
  std::string bindTarget;  // empty unless /BIND= was given
};

// Fills the state from the module path; called once at start.
void InitStartupState();
StartupState& Startup();

// Program directory followed by program file name.
std::string ProgramPath();

void PrintBanner(Context* context);

// Runs the command line and returns the process exit code.
int RunCommandLine(std::string commandLine, ConsoleWindow* console);
