// The C library's stream opening with the device names scripts use:
// "CON" and "CON:" (any case) name the program's console, "NUL" the null
// device, on every platform. Each build implements these once.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// fopen; a console that cannot be opened gives the null device, so that a
// stream named "CON" always exists (the console routing does its I/O).
std::FILE* OpenStream(const char* name, const char* mode);

// freopen with the same names; false when it fails (freopen has then
// closed [stream]).
bool ReopenStream(const char* name, const char* mode, std::FILE* stream);

// Cuts the file under [stream] by its last byte when that byte is [byte].
// The byte is read raw, whatever the stream's text mode.
void TrimFinalByte(std::FILE* stream, unsigned char byte);

// A name for a temporary file that does not exist yet.
std::string TemporaryFileName();

}  // namespace platform
