// The host side of stream opening: "CON" is the terminal (or pipe) the
// program started with, kept as duplicates of its first three descriptors.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/stream_files.h"

namespace {

constexpr char kNullDevice[] = "/dev/null";

// Taken before main runs, so no redirection of the script can change them.
int DuplicateForConsole(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 3); }
const int g_consoleFds[3] = {DuplicateForConsole(0), DuplicateForConsole(1),
                             DuplicateForConsole(2)};

bool IsConsoleName(const char* name) {
  return strcasecmp(name, "CON") == 0 || strcasecmp(name, "CON:") == 0;
}

bool IsNullName(const char* name) { return strcasecmp(name, "NUL") == 0; }

bool IsReadMode(const char* mode) { return mode[0] == 'r'; }

// The console descriptor behind [stream] (a standard one keeps its own),
// or -1.
int ConsoleFdFor(std::FILE* stream, const char* mode) {
  if (stream == stdin) return g_consoleFds[0];
  if (stream == stdout) return g_consoleFds[1];
  if (stream == stderr) return g_consoleFds[2];
  return g_consoleFds[IsReadMode(mode) ? 0 : 1];
}

}  // namespace

namespace platform {

std::FILE* OpenStream(const char* name, const char* mode) {
  if (IsNullName(name)) return fopen(kNullDevice, mode);
  if (!IsConsoleName(name)) return fopen(name, mode);
  const int console = g_consoleFds[IsReadMode(mode) ? 0 : 1];
  if (console >= 0) {
    const int fd = fcntl(console, F_DUPFD_CLOEXEC, 3);
    if (fd >= 0) {
      if (std::FILE* stream = fdopen(fd, mode)) return stream;
      close(fd);
    }
  }
  return fopen(kNullDevice, mode);
}

bool ReopenStream(const char* name, const char* mode, std::FILE* stream) {
  if (IsNullName(name)) return freopen(kNullDevice, mode, stream) != nullptr;
  if (!IsConsoleName(name)) return freopen(name, mode, stream) != nullptr;
  // The null device gives the stream its new mode; the console descriptor
  // then takes the stream's place, sharing the original's position.
  if (!freopen(kNullDevice, mode, stream)) return false;
  const int console = ConsoleFdFor(stream, mode);
  if (console >= 0) dup2(console, fileno(stream));
  return true;
}

void TrimFinalByte(std::FILE* stream, unsigned char byte) {
  fflush(stream);
  const int fd = fileno(stream);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || info.st_size <= 0) return;
  unsigned char last = 0;
  if (pread(fd, &last, 1, info.st_size - 1) == 1 && last == byte) {
    if (ftruncate(fd, info.st_size - 1) != 0) return;
  }
}

std::string TemporaryFileName() {
  static unsigned counter = 0;
  for (;;) {
    char name[64];
    snprintf(name, sizeof name, "%s/tavro%ld.%u", P_tmpdir,
             static_cast<long>(getpid()), ++counter);
    if (access(name, F_OK) != 0) return name;
  }
}

}  // namespace platform
