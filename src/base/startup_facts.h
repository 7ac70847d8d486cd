// Facts about the running program, gathered once at start and read by every
// layer afterwards.
#pragma once

#include <string>

constexpr int kVersionMajor = 2;
constexpr int kVersionMinor = 11;
constexpr const char kVersionString[] = "GA";

struct StartupState {
  bool isWindowsNT = true;
  bool bound = false;            // this executable carries bound code
  std::string programDirectory;  // through the last path separator
  std::string programFileName;
  std::string windowsDirectory;
  std::string bindTarget;  // empty unless /BIND= was given
};

// Filled by the driver at start.
StartupState& Startup();

// Program directory followed by program file name.
std::string ProgramPath();
