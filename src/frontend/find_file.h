// The file search shared by the preprocessor and the starting of programs.
#pragma once

#include <string>

// Looks for [name] in each directory of [directoryList] (split at the
// platform's list separator) and answers the full path of the first
// existing file. A name with an extension is tried with that one only,
// and with a non-empty [extensions] list it must be one of them; a name
// without extension is tried with each of the [extensionCount] extensions
// (each with its dot). A directory part in [name] replaces the list. False
// for an empty name, a null list, a name with '?' or '*', and a name part
// that is empty or longer than 260 characters.
bool FindFile(const std::string& name, const char* directoryList,
              int extensionCount, const char* const* extensions,
              std::string* fullPath);

// The same search in one directory, which is not split at list separators.
bool FindFileInDirectory(const std::string& name, const std::string& directory,
                         int extensionCount, const char* const* extensions,
                         std::string* fullPath);

// The VEKPATH value of the program's settings, an extra directory list for
// the searches: read on first use and kept; null when it is missing, empty
// or longer than the 378 characters kept for it.
const char* SettingsSearchPath();

// The next SettingsSearchPath reads the settings again (they changed).
void ForgetSettingsSearchPath();
