// The Win32 side of directory listings: FindFirstFileA and FindNextFileA.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// FILETIME counts 100 ns steps from 1601; calendar seconds start in 1970.
constexpr int64_t kFileTimeTicksPerSecond = 10000000;
constexpr int64_t kFileTimeAt1970 = 116444736000000000;

// The bits a directory entry of the DOS kind keeps, volume label aside.
constexpr DWORD kEntryAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE;

platform::DirectoryEntry EntryOf(const WIN32_FIND_DATAA& data) {
  platform::DirectoryEntry entry;
  entry.name = data.cFileName;
  entry.attributes = static_cast<int>(data.dwFileAttributes & kEntryAttributes);
  entry.size =
      (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  const uint64_t ticks =
      (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
      data.ftLastWriteTime.dwLowDateTime;
  entry.lastWrite =
      (static_cast<int64_t>(ticks) - kFileTimeAt1970) / kFileTimeTicksPerSecond;
  entry.link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return entry;
}

}  // namespace

namespace platform {

bool UsesDriveLetters() { return true; }

std::vector<DirectoryEntry> FindDirectoryEntries(const std::string& pattern) {
  std::vector<DirectoryEntry> entries;
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    entries.push_back(EntryOf(data));
  } while (FindNextFileA(search, &data));
  FindClose(search);
  return entries;
}

}  // namespace platform
