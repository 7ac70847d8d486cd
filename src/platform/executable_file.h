// Program files: the extension a program name gets when it has none, and
// creating a new program file. Each build implements these once.
#pragma once

#include <cstdio>

namespace platform {

// What a program name without extension gets: ".exe" on Windows, nothing
// on hosts, whose programs carry no extension.
const char* DefaultExecutableExtension();

// Creates [path] for binary writing, but never over an existing file, so
// that even a file that cannot be read is not replaced. On hosts the new
// file takes [model]'s permission bits, so a copy of a program can be run.
// Null when it cannot be made; [existed] then tells whether a file of that
// name was in the way.
std::FILE* CreateNewExecutable(const char* path, const char* model,
                               bool* existed);

}  // namespace platform
