// File names for scripts: SplitFileName, FullPath, and Directory listings
// as arrays of structures.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "base/text.h"
#include "library/core_functions.h"
#include "library/vek_library.h"
#include "platform/platform.h"
#include "values/var.h"

namespace {

// The path length Windows programs are built for: longer paths, or full
// paths that would not fit, give no full path.
constexpr size_t kFullPathLimit = 260;

// Every attribute bit but the volume label's.
constexpr int kAttributeMask = 0x37;
// Read-only files, subdirectories and archives: what a listing shows
// unless told otherwise.
constexpr int kDefaultInclude = 0x31;
// The pattern that matches every entry of a directory.
constexpr char kEveryName[] = "*.*";

const char* TextArgument(Var* var) {
  return static_cast<const char*>(VekArrayPtr(var));
}

void SetTextMember(Context* vekcontext, MemberList* members, const char* name,
                   const std::string& text) {
  Var* member = VekStructMember(members, name, true, kTypeUnknown, 0);
  Var* value = NewString(text);
  VekAssign(vekcontext, member, value);
  VekDestroyVar(value);
}

void SetIntMember(MemberList* members, const char* name, int32_t n) {
  VekPutLong(VekStructMember(members, name, true, kTypeInt, 0), n);
}

// -- FullPath ---------------------------------------------------------------

bool IsDriveRoot(const std::string& path) {
  return platform::UsesDriveLetters() && path.size() == 3 && path[1] == ':' &&
         platform::IsDirectorySeparator(path[2]);
}

// A separator alone, or a drive's root.
bool IsRoot(const std::string& path) {
  return (path.size() == 1 && platform::IsDirectorySeparator(path[0])) ||
         IsDriveRoot(path);
}

// The full path of [path], keeping a trailing separator it was written
// with; false when there is none to be had within the limit.
bool FullPathOf(std::string path, std::string* full) {
  if (path.size() >= kFullPathLimit) return false;
  const bool driveAlone =
      platform::UsesDriveLetters() && path.size() == 2 && path[1] == ':';
  // The current directory (of that drive).
  if (path.empty() || driveAlone) path += '.';
  const bool trailing =
      platform::IsDirectorySeparator(path.back()) && !IsRoot(path);
  if (trailing) path.pop_back();
  std::string result = platform::FullPathName(path);
  if (result.empty() || result.size() >= kFullPathLimit) return false;
  if (platform::IsDirectorySeparator(result.back()) && !IsRoot(result))
    result.pop_back();
  if (trailing && !IsRoot(result)) result += platform::PreferredPathSeparator();
  *full = std::move(result);
  return true;
}

// -- Directory --------------------------------------------------------------

struct Listing {
  Context* context;
  Var* entries;
  int32_t count;
  int include;
  int required;
  bool recurse;
};

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

bool Taken(const Listing& listing, const platform::DirectoryEntry& entry) {
  const int attributes = entry.attributes & kAttributeMask;
  return !IsDotEntry(entry.name) && (attributes & ~listing.include) == 0 &&
         (attributes & listing.required) == listing.required;
}

// The entry's time as a directory entry of the DOS kind keeps it: local
// time with the seconds in steps of 2, back in calendar seconds.
int32_t CalendarTime(int64_t lastWrite) {
  const std::time_t t = static_cast<std::time_t>(lastWrite);
  const std::tm* local = std::localtime(&t);
  if (!local) return static_cast<int32_t>(lastWrite);
  std::tm fields = *local;
  fields.tm_sec &= ~1;
  return static_cast<int32_t>(std::mktime(&fields));
}

// The members of a listed entry, in the order scripts see them.
void AddEntry(Listing* listing, const std::string& directory,
              const platform::DirectoryEntry& entry) {
  Var* element = VekElementVar(listing->entries, listing->count++);
  MemberList* members = VekStructMembers(element);
  SetTextMember(listing->context, members, "name", directory + entry.name);
  SetIntMember(members, "attrib", entry.attributes & kAttributeMask);
  SetIntMember(members, "size", static_cast<int32_t>(entry.size));
  const int32_t time = CalendarTime(entry.lastWrite);
  SetIntMember(members, "Access", time);
  SetIntMember(members, "Write", time);
  SetIntMember(members, "Create", time);
  VekDestroyVar(element);
}

// The entries of [directory] that [name] matches, then (recursing) those
// of its subdirectories, each directory's own first.
void ListDirectory(Listing* listing, const std::string& directory,
                   const std::string& name) {
  for (const platform::DirectoryEntry& entry :
       platform::FindDirectoryEntries(directory + name)) {
    if (Taken(*listing, entry)) AddEntry(listing, directory, entry);
  }
  if (!listing->recurse) return;
  // A link may lead back up the tree: it is listed but not entered.
  for (const platform::DirectoryEntry& entry :
       platform::FindDirectoryEntries(directory + kEveryName)) {
    if ((entry.attributes & platform::kAttributeSubdirectory) && !entry.link &&
        !IsDotEntry(entry.name)) {
      ListDirectory(listing,
                    directory + entry.name + platform::PreferredPathSeparator(),
                    name);
    }
  }
}

// Argument [k] as an attribute set, when it was passed.
bool AttributeArgument(Context* vekcontext, uint32_t k, int* attributes) {
  if (VekFuncVarCount(vekcontext) <= k) return true;
  Var* var = VekFuncVarCheck(vekcontext, k, VekCheckWhole);
  if (!var) return false;
  *attributes = VekGetLong(var);
  return true;
}

}  // namespace

// SplitFileName(path): {dir, name, ext}, each possibly empty.
void Lib_SplitFileName(Context* vekcontext) {
  Var* pathVar = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!pathVar) return;
  const std::string path = TextArgument(pathVar);
  const PathParts parts = SplitPath(path);
  Var* result = VekCreateVar(kTypeStruct, 0);
  MemberList* members = VekStructMembers(result);
  SetTextMember(vekcontext, members, "dir",
                path.substr(parts.dirStart, parts.dirLength));
  SetTextMember(vekcontext, members, "name",
                path.substr(parts.nameStart, parts.nameLength));
  SetTextMember(vekcontext, members, "ext",
                path.substr(parts.extStart, parts.extLength));
  VekReturnVar(vekcontext, result, VekReturnOwned);
}

// FullPath(path): a new string, or the int 0.
void Lib_FullPath(Context* vekcontext) {
  Var* pathVar = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!pathVar) return;
  std::string full;
  if (FullPathOf(TextArgument(pathVar), &full)) {
    ReturnNewString(vekcontext, full);
  } else {
    VekReturnLong(vekcontext, 0);
  }
}

// Directory([pattern [, recurse [, include [, required]]]]): an array of entry
// structures, or the int 0 when nothing matched.
void Lib_Directory(Context* vekcontext) {
  const uint32_t argc = VekFuncVarCount(vekcontext);
  std::string pattern;
  if (argc > 0) {
    Var* patternVar = VekFuncVarCheck(vekcontext, 0, VekCheckString);
    if (!patternVar) return;
    pattern = TextArgument(patternVar);
  }
  bool recurse = false;
  if (argc > 1) {
    Var* recurseVar = VekFuncVar(vekcontext, 1);
    if (!recurseVar || !VekGetBool(vekcontext, recurseVar, &recurse)) return;
  }
  int include = kDefaultInclude;
  int required = 0;
  if (!AttributeArgument(vekcontext, 2, &include) ||
      !AttributeArgument(vekcontext, 3, &required)) {
    return;
  }
  // No pattern at all lists the current directory.
  if (pattern.empty()) pattern = kEveryName;
  const PathParts parts = SplitFileSystemPath(pattern);
  Listing listing{vekcontext,
                  VekCreateVar(kTypeStruct, 1),
                  0,
                  (include | required) & kAttributeMask,
                  required & kAttributeMask,
                  recurse};
  ListDirectory(&listing, pattern.substr(0, parts.dirLength),
                pattern.substr(parts.nameStart));
  if (listing.count == 0) {
    VekDestroyVar(listing.entries);
    VekReturnLong(vekcontext, 0);
    return;
  }
  VekReturnVar(vekcontext, listing.entries, VekReturnOwned);
}
