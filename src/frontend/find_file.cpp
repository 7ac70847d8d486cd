// The file search: directory lists, extension lists, full paths.
#include "frontend/find_file.h"

#include <vector>

#include "base/text.h"
#include "platform/platform.h"

namespace {

// Longest directory or file name part the search takes, as Windows paths go.
constexpr size_t kMaxPathPart = 260;

struct SearchName {
  std::string directory;  // the name's own directory part, or empty
  std::string base;       // the name part without extension
  std::vector<std::string> extensions;
};

bool PrepareName(const std::string& name, int extensionCount,
                 const char* const* extensions, SearchName* out) {
  if (name.empty() || name.find_first_of("?*") != std::string::npos)
    return false;
  PathParts p = SplitFileSystemPath(name);
  if (p.nameLength == 0 || p.nameLength + p.extLength > kMaxPathPart)
    return false;
  out->directory = name.substr(p.dirStart, p.dirLength);
  out->base = name.substr(p.nameStart, p.nameLength);
  if (p.extLength > 0) {
    std::string own = name.substr(p.extStart, p.extLength);
    if (extensionCount > 0) {
      bool listed = false;
      for (int i = 0; i < extensionCount && !listed; i++)
        listed = EqualsIgnoreCase(own.c_str(), extensions[i]);
      if (!listed) return false;
    }
    out->extensions.push_back(own);
  } else {
    for (int i = 0; i < extensionCount; i++)
      out->extensions.push_back(extensions[i]);
  }
  return true;
}

bool TryDirectory(const SearchName& name, const std::string& directory,
                  std::string* fullPath) {
  if (directory.empty() || directory.size() > kMaxPathPart) return false;
  std::string stem = directory;
  if (!platform::IsDirectorySeparator(stem.back()))
    stem += platform::PreferredPathSeparator();
  stem += name.base;
  for (const std::string& extension : name.extensions) {
    std::string candidate = stem + extension;
    if (platform::IsExistingFile(candidate.c_str())) {
      *fullPath = platform::FullPathName(candidate);
      return true;
    }
  }
  return false;
}

// A directory in the name takes precedence over the list in both modes. Without split the list is
// one directory taken whole, so a separator character may be part of its name.
bool Search(const SearchName& name, const char* list, bool split,
            std::string* fullPath) {
  if (!name.directory.empty())
    return TryDirectory(name, name.directory, fullPath);
  if (!split) return TryDirectory(name, list, fullPath);
  char separator = platform::ListSeparator();
  const char* start = list;
  while (true) {
    // With ';' as separator, "a;b" tries "a" and then "b". A trailing separator yields one last
    // empty entry, which TryDirectory refuses, and the zero byte ends the loop.
    const char* end = start;
    while (*end && *end != separator) end++;
    if (TryDirectory(name, std::string(start, end), fullPath)) return true;
    if (!*end) return false;
    start = end + 1;
  }
}

}  // namespace

bool FindFile(const std::string& name, const char* directoryList,
              int extensionCount, const char* const* extensions,
              std::string* fullPath) {
  SearchName search;
  // The null test comes first because the search below reads the list without checking it.
  if (!directoryList || !PrepareName(name, extensionCount, extensions, &search))
    return false;
  return Search(search, directoryList, true, fullPath);
}

bool FindFileInDirectory(const std::string& name, const std::string& directory,
                         int extensionCount, const char* const* extensions,
                         std::string* fullPath) {
  SearchName search;
  if (!PrepareName(name, extensionCount, extensions, &search)) return false;
  return Search(search, directory.c_str(), false, fullPath);
}

namespace {

constexpr size_t kSettingsPathBytes = 379;

struct SettingsPath {
  bool pending = true;
  std::string text;
};

SettingsPath& KeptSettingsPath() {
  static SettingsPath kept;
  return kept;
}

}  // namespace

const char* SettingsSearchPath() {
  SettingsPath& kept = KeptSettingsPath();
  if (kept.pending) {
    kept.pending = false;
    if (!platform::ReadSetting("VEKPATH", &kept.text) ||
        kept.text.size() >= kSettingsPathBytes)
      kept.text.clear();
  }
  return kept.text.empty() ? nullptr : kept.text.c_str();
}

void ForgetSettingsSearchPath() { KeptSettingsPath().pending = true; }
