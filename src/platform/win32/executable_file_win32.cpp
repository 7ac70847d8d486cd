// The Windows side of creating a program file: exclusive creation; any
// file may be started, so no permissions need copying.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/executable_file.h"

namespace platform {

const char* DefaultExecutableExtension() { return ".exe"; }

std::FILE* CreateNewExecutable(const char* path, const char* /*model*/,
                               bool* existed) {
  int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                 _S_IREAD | _S_IWRITE);
  *existed = fd < 0 && errno == EEXIST;
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
}

}  // namespace platform
