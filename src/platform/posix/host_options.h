// The host program's own options, as terminal programs take them.
#pragma once

// Handles a command line that is exactly one of --help, -h and --version:
// the usage or the version is written to standard output. False for any
// other argument, which then runs as usual.
bool RunHostOption(const char* argument);
