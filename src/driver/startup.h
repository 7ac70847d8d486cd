// Gathering the start-up facts, the command-line driver and the banner.
#pragma once

#include <string>

#include "base/startup_facts.h"

struct Context;
struct ConsoleWindow;

// Fills the state from the module path; called once at start.
void InitStartupState();
void PrintBanner(Context* context);

// Runs the command line and returns the process exit code.
int RunCommandLine(std::string commandLine, ConsoleWindow* console);
