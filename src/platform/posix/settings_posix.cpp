// The host's settings store: a per-user file of Name=value lines under the
// user's configuration directory, with the value names and formats the
// Windows program keeps in the registry.
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// $XDG_CONFIG_HOME/tavro/settings, or ~/.config/tavro/settings; a relative
// XDG_CONFIG_HOME is not used, as the base-directory rules say.
std::string ConfigFolder() {
  const char* config = getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/tavro";
  const char* home = getenv("HOME");
  if (home && home[0]) return std::string(home) + "/.config/tavro";
  return "";
}

std::string SettingsFile(const std::string& folder) {
  return folder.empty() ? "" : folder + "/settings";
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  FILE* file = path.empty() ? nullptr : fopen(path.c_str(), "r");
  if (!file) return lines;
  std::string line;
  for (int c; (c = fgetc(file)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  fclose(file);
  return lines;
}

// True when [line] sets [name]; [value] then receives its text. Comment
// lines (#) and lines without '=' set nothing.
bool LineSets(const std::string& line, const char* name, std::string* value) {
  if (line.empty() || line[0] == '#') return false;
  size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  if (strcasecmp(line.substr(0, equals).c_str(), name) != 0) return false;
  if (value) {
    *value = line.substr(equals + 1);
    if (!value->empty() && value->back() == '\r') value->pop_back();
  }
  return true;
}

bool MakeFolders(const std::string& folder) {
  for (size_t slash = 1; slash <= folder.size(); slash++) {
    if (slash < folder.size() && folder[slash] != '/') continue;
    std::string part = folder.substr(0, slash);
    struct stat st;
    if (stat(part.c_str(), &st) != 0 && mkdir(part.c_str(), 0700) != 0)
      return false;
  }
  return true;
}

// The new file is written beside the old one and renamed over it, so a
// failed write never leaves half a file.
bool WriteLines(const std::string& folder,
                const std::vector<std::string>& lines) {
  if (!MakeFolders(folder)) return false;
  std::string path = SettingsFile(folder);
  std::string temporary = path + ".new";
  FILE* file = fopen(temporary.c_str(), "w");
  if (!file) return false;
  bool ok = true;
  for (const std::string& line : lines)
    ok = ok && fputs(line.c_str(), file) >= 0 && fputc('\n', file) != EOF;
  ok = fclose(file) == 0 && ok;
  if (ok && rename(temporary.c_str(), path.c_str()) == 0) return true;
  remove(temporary.c_str());
  return false;
}

}  // namespace

namespace platform {

bool ReadSetting(const char* name, std::string* value) {
  for (const std::string& line : ReadLines(SettingsFile(ConfigFolder())))
    if (LineSets(line, name, value)) return true;
  return false;
}

bool WriteSetting(const char* name, const char* text) {
  std::string folder = ConfigFolder();
  if (folder.empty()) return false;
  std::string setting = text ? text : "";
  // One line holds one value.
  if (setting.find_first_of("\r\n") != std::string::npos) return false;
  std::vector<std::string> lines;
  bool written = false;
  for (const std::string& line : ReadLines(SettingsFile(folder))) {
    if (!LineSets(line, name, nullptr)) {
      lines.push_back(line);
    } else if (text && !written) {
      lines.push_back(std::string(name) + "=" + setting);
      written = true;
    }
  }
  if (text && !written) lines.push_back(std::string(name) + "=" + setting);
  return WriteLines(folder, lines);
}

}  // namespace platform
