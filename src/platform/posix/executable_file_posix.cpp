// The host side of creating a program file: exclusive creation with the
// model's permission bits (the umask still applies).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/executable_file.h"

namespace platform {

const char* DefaultExecutableExtension() { return ""; }

std::FILE* CreateNewExecutable(const char* path, const char* model,
                               bool* existed) {
  mode_t mode = 0755;
  struct stat info;
  if (stat(model, &info) == 0) mode = info.st_mode & 0777;
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  *existed = fd < 0 && errno == EEXIST;
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (!file) close(fd);
  return file;
}

}  // namespace platform
