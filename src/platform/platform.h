// The few operating-system services the portable code needs. Each build
// (platform/win32, platform/posix) implements them once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Characters that end a directory part of a path: '\\' and ':' on
// Windows, '/' on hosts.
bool IsPathSeparator(char c);

// Separator of directory lists such as PATH: ';' on Windows, ':' on hosts.
char ListSeparator();

// The separator this platform writes between directory and file name.
char PreferredPathSeparator();

// The current working directory, ending without a separator.
std::string CurrentDirectory();

// True when [path] names an existing file that is not a directory.
bool IsExistingFile(const char* path);

// [path] made absolute against the current directory, with "." and ".."
// steps and doubled separators folded, as GetFullPathNameA does.
std::string FullPathName(const std::string& path);

// Reads a string value of the program's settings (the registry on
// Windows); false when there is none.
bool ReadSetting(const char* name, std::string* value);

// Full path of the running program's own file.
std::string ModulePath();

// True on the Windows NT family (and on hosts that are not Windows 95).
bool IsWindowsNT();

// The system's Windows directory; on hosts, a directory of commands.
std::string WindowsDirectory();

// Shows a message box with this text (the host writes it to standard error
// followed by a line feed). fatal: stop icon, task-modal, no title.
void ShowMessageBox(const char* text, bool fatal);

// Writes script output that is bound for the console.
void WriteConsole(const char* text, size_t length);

// Bytes of machine stack still free below the caller's frame.
size_t StackRemaining();

// Ends the process at once with this exit code.
[[noreturn]] void ExitProcessNow(int code);

// Handles at most one waiting window message of the thread, without
// waiting; called before every statement, so it must be cheap when nothing
// waits. True when a message was handled.
bool PumpOneMessage();

// The process environment as NAME=value strings, in the platform's order.
std::vector<std::string> EnvironmentStrings();

// Makes [strings] (ending with a null entry) the environment that the C
// library and started programs see; null gives back the environment the
// process had before the first call.
void InstallEnvironment(char** strings);

}  // namespace platform
