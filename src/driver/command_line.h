// The bind option of the command line.
#pragma once

#include <string>

// Takes a leading "/BIND=<Exe>" off [line]; returns the target (the
// platform's program extension, ".exe" on Windows, added when it has none),
// or "" when there is none.
std::string TakeBindOption(std::string& line);
