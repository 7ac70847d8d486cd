// The start-up facts.
#include "base/startup_facts.h"

namespace {

// Keeps the single start-up record and joins its directory and file name into the program path.
StartupState g_startup;

}  // namespace

StartupState& Startup() { return g_startup; }

std::string ProgramPath() {
  return g_startup.programDirectory + g_startup.programFileName;
}
