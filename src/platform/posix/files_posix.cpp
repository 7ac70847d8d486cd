// The host side of directory listings: entries read with readdir, matched
// against the pattern's name the way Windows matches it, and given
// the attribute bits and the order a Windows file system would show.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

char FoldCase(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// '*' matches any run of characters, '?' any one; letter case is ignored,
// as names compare on Windows.
bool MatchesName(const char* name, const char* pattern) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern &&
               (*pattern == '?' || FoldCase(*pattern) == FoldCase(*name))) {
      ++pattern;
      ++name;
    } else if (star) {
      // Let the last star take one more character and try again.
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

// Names in the order Windows lists them: letter case folded up.
bool ListedBefore(const platform::DirectoryEntry& a,
                  const platform::DirectoryEntry& b) {
  const size_t n = std::min(a.name.size(), b.name.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = FoldCase(a.name[i]);
    const unsigned char y = FoldCase(b.name[i]);
    if (x != y) return x < y;
  }
  if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
  return a.name < b.name;
}

int AttributesOf(const std::string& name, const struct stat& info) {
  int attributes = S_ISDIR(info.st_mode) ? platform::kAttributeSubdirectory
                                         : platform::kAttributeArchive;
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    attributes |= platform::kAttributeReadOnly;
  }
  if (!name.empty() && name[0] == '.') attributes |= platform::kAttributeHidden;
  return attributes;
}

}  // namespace

namespace platform {

bool UsesDriveLetters() { return false; }

std::vector<DirectoryEntry> FindDirectoryEntries(const std::string& pattern) {
  std::vector<DirectoryEntry> entries;
  const size_t cut = pattern.rfind('/');
  const std::string directory =
      cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
  std::string name =
      cut == std::string::npos ? pattern : pattern.substr(cut + 1);
  if (name == "*.*") name = "*";
  if (name.empty()) return entries;
  DIR* folder = opendir(directory.empty() ? "." : directory.c_str());
  if (!folder) return entries;
  while (const dirent* d = readdir(folder)) {
    if (!MatchesName(d->d_name, name.c_str())) continue;
    const std::string path = directory + d->d_name;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) continue;
    const bool link = S_ISLNK(info.st_mode);
    // A link shows what it points to; a dangling one shows itself.
    struct stat target;
    if (link && stat(path.c_str(), &target) == 0) info = target;
    DirectoryEntry entry;
    entry.name = d->d_name;
    entry.attributes = AttributesOf(entry.name, info);
    // Windows gives directories no size.
    entry.size =
        S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    entry.lastWrite = static_cast<int64_t>(info.st_mtime);
    entry.link = link;
    entries.push_back(std::move(entry));
  }
  closedir(folder);
  std::sort(entries.begin(), entries.end(), ListedBefore);
  return entries;
}

}  // namespace platform
