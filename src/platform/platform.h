// The few operating-system services the portable code needs. Each build
// (platform/win32, platform/posix) implements them once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ConsoleWindow;

namespace platform {

// True where a script may start with a "#!" line naming the program that
// runs it (hosts): that line is passed over.
bool SkipsInterpreterLine();

// True where "-" alone names standard input as the script to run (hosts).
bool DashIsStandardInput();

// Characters that end a directory part of a path: '\\' and ':' on
// Windows, '/' on hosts.
bool IsPathSeparator(char c);

// Characters the file system itself takes between directories: '\\' and
// '/' on Windows, '/' on hosts (the drive's ':' is not one of them).
bool IsDirectorySeparator(char c);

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
// Windows, a per-user settings file on hosts); false when there is none.
// Value names compare without regard to letter case.
bool ReadSetting(const char* name, std::string* value);

// Writes a string value of the program's settings; a null [text] deletes
// the value. False when the store could not be written.
bool WriteSetting(const char* name, const char* text);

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

// Runs [command] through the C library's system function: the command's
// exit code, or -1 when it could not run or was ended by a signal. A null
// command asks whether there is a command processor (non-zero: there is).
int RunSystemCommand(const char* command);

// Ends the process at once with this exit code.
[[noreturn]] void ExitProcessNow(int code);

// Set while the thread's message queue is due for a look (never on hosts,
// which have no window messages); read before every statement, so the
// look itself is a call only when it is due.
extern std::atomic<bool> g_messagesDue;

// PumpOneMessage once the queue is due.
bool PumpDueMessage();

// Handles at most one waiting window message of the thread, without
// waiting. True when a message was handled.
inline bool PumpOneMessage() {
  return g_messagesDue.load(std::memory_order_relaxed) && PumpDueMessage();
}

// The window handle of [console] as a number (scripts see it as an int);
// 0 where the console is not a window (hosts) or there is none.
uintptr_t ConsoleWindowHandle(ConsoleWindow* console);

// The process environment as NAME=value strings, in the platform's order.
std::vector<std::string> EnvironmentStrings();

// Makes [strings] (ending with a null entry) the environment that the C
// library and started programs see; null gives back the environment the
// process had before the first call.
void InstallEnvironment(char** strings);

// -- Directory listings and waits (files_*.cpp, suspend_*.cpp) -----------

// True where a path may begin with a drive letter and a colon ("C:").
bool UsesDriveLetters();

// Attribute bits of a directory entry, as the file system's entries keep
// them. Hosts derive them: a directory is a subdirectory, any other entry
// an archive; no write permission is read-only, a leading dot hidden.
enum FileAttribute : int {
  kAttributeReadOnly = 0x01,
  kAttributeHidden = 0x02,
  kAttributeSystem = 0x04,
  kAttributeSubdirectory = 0x10,
  kAttributeArchive = 0x20,
};

struct DirectoryEntry {
  std::string name;  // the file name alone
  int attributes;    // FileAttribute bits
  uint64_t size;
  int64_t lastWrite;  // seconds since 1970-01-01 UTC
  bool link;          // a symbolic link or junction: listings do not descend
};

// The entries that [pattern] matches: a directory part and a name
// in which '*' and '?' are wildcards, letter case ignored ("*.*" matches
// every name). "." and ".." come too when they match. Empty when nothing
// matched or the directory cannot be read.
std::vector<DirectoryEntry> FindDirectoryEntries(const std::string& pattern);

enum class SuspendOutcome { kElapsed, kStopped, kNoTimer };

// Waits [milliseconds] while windows keep working: Windows starts timer
// 666 on [console]'s window and handles messages until its first tick.
// [stop] is asked before each wait; true ends the wait early.
SuspendOutcome Suspend(ConsoleWindow* console, uint32_t milliseconds,
                       bool (*stop)(void* data), void* data);

// -- Dynamic-link modules and raw calls (dynamic_link_*.cpp) -------------

// Loads module [name] as the system's loader finds it. Null on failure,
// with the system's error code in [error] and, where the loader explains
// itself in words, those in [detail] (else empty).
void* OpenModule(const char* name, uint32_t* error, std::string* detail);

// Releases a module OpenModule gave.
void CloseModule(void* module);

// True when [error] from OpenModule means the file is a module for another
// machine type (a 64-bit DLL loaded into the 32-bit program).
bool IsWrongMachineError(uint32_t error);

// The address of a procedure of [module] by its exported name or by its
// ordinal; null on failure with the system's error code in [error] and,
// as for OpenModule, the loader's own words in [detail].
void* ModuleProcedure(void* module, const char* name, uint32_t* error,
                      std::string* detail);
void* ModuleOrdinal(void* module, uint32_t ordinal, uint32_t* error,
                    std::string* detail);

enum class CallConvention : uint8_t { kCdecl, kStdcall, kPascal };

// True when RawCall can make calls with [convention] (hosts: CDECL only).
bool SupportsConvention(CallConvention convention);

// One argument of a raw call. Windows pushes an int or a pointer as one
// word and a double as two; hosts pass each as the C type it is.
struct CallArgument {
  enum class Kind : uint8_t { kInt, kPointer, kDouble } kind;
  union {
    int32_t i;
    void* p;
    double d;
  };
};

struct RawCallResult {
  int32_t value;          // the low 32 bits of the integer result register
  uint32_t bytesPushed;   // argument bytes put on the stack for the callee
  uint32_t bytesRemoved;  // of those, what the callee took off itself
  uint32_t fault;         // 0, or what stopped the callee (see FaultName)
};

// Calls [procedure] with [args] under [convention] (one SupportsConvention
// accepts). The caller's stack pointer is restored whatever the callee
// removed, and a fault inside the callee (an access violation, another
// exception or signal) ends the call with its code in fault instead of
// ending the process.
RawCallResult RawCall(void* procedure, CallConvention convention,
                      const CallArgument* args, size_t count);

// Runs [body]([data]) so that a fault inside it (an access violation,
// another exception or signal) ends it with its code instead of ending the
// process: 0 when it ran to its end. A body cut short by a fault is left
// without its cleanup, so it holds nothing that needs any.
uint32_t RunGuarded(void (*body)(void*), void* data);

// How a fault code of RawCall or RunGuarded is written in messages:
// "0xC0000005" on Windows, a signal's name on hosts.
std::string FaultName(uint32_t fault);

}  // namespace platform

// -- Started programs (processes_*.cpp) ------------------------------------

namespace platform {

enum class ProcessMode { kWait, kNoWait, kOverlay };

// What a started program gets as one of its standard streams while it is
// waited for: the program's own standard handle, or a file that a script
// redirected the stream to, entered at [position].
struct StandardRedirection {
  std::string file;  // empty: the program's own standard handle
  int64_t position = 0;
};

struct ProcessStart {
  ProcessMode mode = ProcessMode::kWait;
  // The command's file as found, or the word as typed when it was not.
  std::string path;
  // Windows: the whole command line, path first.
  std::string commandLine;
  // Hosts: the program's arguments, the command first.
  std::vector<std::string> words;
  // Standard input, output and error (kWait only).
  StandardRedirection standard[3];
};

struct Process;

// Starts the program in a console of its own with inheritable handles.
// Null when it cannot be started. A host replaces the running program for
// kOverlay and so answers only when that failed.
Process* StartProcess(const ProcessStart& start);

enum class ProcessWait { kEnded, kRunning, kStopped, kFailed };

// Waits at most [milliseconds] for the program to end while windows keep
// working. [stop] is asked before each wait; true gives kStopped. kEnded
// stores the exit code (-1 for a host program ended by a signal).
ProcessWait WaitForProcess(ConsoleWindow* console, Process* process,
                           uint32_t milliseconds, bool (*stop)(void* data),
                           void* data, int32_t* exitCode);

// What a program left running answers: Windows waits up to some fifteen
// seconds for a top-level window of the program and gives its handle, or
// 0 when none appeared (or the program ended, or [stop] said so); hosts
// have no such windows and give the process id at once.
int32_t AwaitProcessWindow(ConsoleWindow* console, Process* process,
                           bool (*stop)(void* data), void* data);

// Where standard stream [k]'s file stands after the program ended, for
// the script's stream to go on from; -1 when the stream was not
// redirected.
int64_t RedirectionPosition(Process* process, int k);

// Releases what StartProcess kept (handles, redirected files).
void CloseProcess(Process* process);

// Whether file names ignore letter case, so that one spelling of an
// extension finds every spelling.
bool FileNamesIgnoreCase();

}  // namespace platform
