// Finding a command along the command path with the command extensions.
#include <cstdlib>
#include <string>
#include <vector>

#include "base/startup_facts.h"
#include "frontend/find_file.h"
#include "library/processes.h"
#include "platform/platform.h"

namespace {

// Longest name a Windows path buffer of 260 characters holds.
constexpr size_t kMaxCommandName = 259;

const char* const kCommandExtensions[] = {".VEK", ".COM", ".EXE", ".CMD",
                                          ".BAT"};
constexpr int kCommandExtensionCount = 5;
constexpr int kScriptOnly = 1;

// Where names keep their letter case, each extension is tried as scripts
// are usually written (lower case) and as listed.
struct ExtensionList {
  std::vector<std::string> texts;
  std::vector<const char*> pointers;

  explicit ExtensionList(int count) {
    for (int i = 0; i < count; i++) {
      std::string listed = kCommandExtensions[i];
      if (!platform::FileNamesIgnoreCase()) {
        std::string lower = listed;
        for (char& c : lower) c = static_cast<char>(c | 0x20);
        texts.push_back(lower);
      }
      texts.push_back(listed);
    }
    for (const std::string& text : texts) pointers.push_back(text.c_str());
  }
  int Count() const { return static_cast<int>(pointers.size()); }
  const char* const* Data() const { return pointers.data(); }
};

std::string Unquoted(const std::string& name) {
  if (name.empty() || (name[0] != '"' && name[0] != '\'')) return name;
  std::string inner = name.substr(1);
  if (!inner.empty() && inner.back() == name[0]) inner.pop_back();
  return inner;
}

}  // namespace

bool FindCommand(Context*, const std::string& quotedName,
                 std::string* fullPath) {
  const std::string name = Unquoted(quotedName);
  if (name.empty() || name.size() > kMaxCommandName) return false;
  const ExtensionList all(kCommandExtensionCount);
  const ExtensionList scripts(kScriptOnly);
  return FindFileInDirectory(name, ".", all.Count(), all.Data(), fullPath) ||
         FindFile(name, SettingsSearchPath(), scripts.Count(), scripts.Data(),
                  fullPath) ||
         FindFileInDirectory(name, Startup().windowsDirectory, all.Count(),
                             all.Data(), fullPath) ||
         FindFileInDirectory(name, Startup().programDirectory, all.Count(),
                             all.Data(), fullPath) ||
         FindFile(name, getenv("VEKPATH"), scripts.Count(), scripts.Data(),
                  fullPath) ||
         FindFile(name, getenv("PATH"), all.Count(), all.Data(), fullPath);
}

std::string CommandWord(const std::string& text, std::string* rest) {
  size_t end = 0;
  if (!text.empty() && (text[0] == '"' || text[0] == '\'')) {
    const size_t close = text.find(text[0], 1);
    end = close == std::string::npos ? text.size() : close + 1;
  }
  end = text.find_first_of(" \t", end);
  if (end == std::string::npos) end = text.size();
  *rest = text.substr(end);
  return text.substr(0, end);
}
