// The Windows side of stream opening: the system knows "CON" and "NUL";
// a program without a console of the system's kind falls back to "NUL".
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/stream_files.h"

namespace {

// The comparison ignores case, so "con" and "Con:" count too, but a longer name such as "CON.txt"
// does not.
bool IsConsoleName(const char* name) {
  return _stricmp(name, "CON") == 0 || _stricmp(name, "CON:") == 0;
}

}  // namespace

namespace platform {

std::FILE* OpenStream(const char* name, const char* mode) {
  if (!IsConsoleName(name)) return fopen(name, mode);
  std::FILE* stream = fopen("CON", mode);
  return stream ? stream : fopen("NUL", mode);
}

bool ReopenStream(const char* name, const char* mode, std::FILE* stream) {
  if (!IsConsoleName(name)) return freopen(name, mode, stream) != nullptr;
  // "NUL" is tried only when "CON" could not be opened.
  return freopen("CON", mode, stream) || freopen("NUL", mode, stream);
}

void TrimFinalByte(std::FILE* stream, unsigned char byte) {
  // Bytes still in the C library's buffer must reach the file first, or the size taken below would
  // miss them.
  fflush(stream);
  const intptr_t osHandle = _get_osfhandle(_fileno(stream));
  if (osHandle == -1) return;
  HANDLE file = reinterpret_cast<HANDLE>(osHandle);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0) return;
  LARGE_INTEGER last;
  // In a file of 10 bytes this is offset 9; an empty file has already returned, so it is never
  // negative.
  last.QuadPart = size.QuadPart - 1;
  unsigned char value = 0;
  DWORD read = 0;
  if (!SetFilePointerEx(file, last, nullptr, FILE_BEGIN) ||
      !ReadFile(file, &value, 1, &read, nullptr) || read != 1 ||
      value != byte) {
    return;
  }
  // The read moved the position past the byte. It has to go back, because SetEndOfFile cuts at the
  // current position: 9 of 10 bytes stay.
  if (SetFilePointerEx(file, last, nullptr, FILE_BEGIN)) SetEndOfFile(file);
}

std::string TemporaryFileName() {
  char name[L_tmpnam];
  return tmpnam(name) ? name : "";
}

}  // namespace platform
