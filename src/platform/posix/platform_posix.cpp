// The host side of the platform services.
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/sanitizers.h"
#include "platform/platform.h"
#include "platform/posix/console_posix.h"
#include "platform/posix/posix_stack.h"
#include "platform/posix/terminal_console.h"

namespace {

// Lowest usable address of the interpreter thread's stack.
thread_local char* t_stackLow = nullptr;

// Stack kept back below what StackRemaining reports, for the code that runs
// past the last check: reporting 8000 at the deepest point (the message
// and its position line) takes up to about 4 KB here, and 10 KB in a
// sanitizer build, whose frames are larger; those builds keep back more.
#ifdef TAVRO_ADDRESS_SANITIZER
constexpr size_t kStackKeptBack = 256 * 1024;
#else
constexpr size_t kStackKeptBack = 16 * 1024;
#endif

}  // namespace

namespace posix {

void RecordStackBounds() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
  void* base = nullptr;
  size_t size = 0;
  size_t guard = 0;
  if (pthread_attr_getstack(&attr, &base, &size) == 0) {
    pthread_attr_getguardsize(&attr, &guard);
    t_stackLow = static_cast<char*>(base) + guard + kStackKeptBack;
  }
  pthread_attr_destroy(&attr);
}

}  // namespace posix

namespace platform {

bool SkipsInterpreterLine() { return true; }

bool DashIsStandardInput() { return true; }

bool IsPathSeparator(char c) { return c == '/'; }

bool IsDirectorySeparator(char c) { return c == '/'; }

char ListSeparator() { return ':'; }

char PreferredPathSeparator() { return '/'; }

std::string CurrentDirectory() {
  char buffer[PATH_MAX + 1];
  if (!getcwd(buffer, sizeof buffer)) return ".";
  return buffer;
}

// stat follows links, so a link to a regular file counts as one.
bool IsExistingFile(const char* path) {
  // Devices and pipes are no script files: reading one may never end.
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// Purely textual: links are not resolved and the path need not exist. With "/a/b" current,
// "../c//d/." becomes "/a/b/../c//d/.", whose steps a, b, (b dropped), c, d give "/a/c/d". A ".."
// at the root is ignored.
std::string FullPathName(const std::string& path) {
  std::string whole = path;
  if (whole.empty() || whole[0] != '/') whole = CurrentDirectory() + "/" + path;
  std::vector<std::string> steps;
  size_t start = 0;
  while (start <= whole.size()) {
    size_t end = whole.find('/', start);
    if (end == std::string::npos) end = whole.size();
    std::string step = whole.substr(start, end - start);
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    start = end + 1;
  }
  std::string full;
  for (const std::string& step : steps) full += "/" + step;
  return full.empty() ? "/" : full;
}

std::string ModulePath() {
  char buffer[PATH_MAX + 1];
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0) return "tavro";
  return std::string(buffer, static_cast<size_t>(n));
}

bool IsWindowsNT() { return true; }

std::string WindowsDirectory() { return "/bin"; }

void ShowMessageBox(const char* text, bool /*fatal*/) {
  // Pending script output goes out first, so the message appears after it.
  fflush(HostConsoleOutput());
  fflush(stdout);
  fputs(text, stderr);
  fputc('\n', stderr);
  fflush(stderr);
}

void WriteConsole(const char* text, size_t length) {
  fwrite(text, 1, length, HostConsoleOutput());
}

size_t StackRemaining() {
  char here;
  // Without recorded bounds the stack counts as unlimited.
  if (!t_stackLow) return SIZE_MAX;
  // Kept apart because a negative difference would turn into a huge size_t.
  if (&here <= t_stackLow) return 0;
  return static_cast<size_t>(&here - t_stackLow);
}

int RunSystemCommand(const char* command) {
  // The command gets the terminal as the person left it, not in key mode.
  posix::RestoreTerminal();
  const int status = std::system(command);
  if (!command) return status;
  // A wait status: only a command that ended by itself has an exit code.
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void ExitProcessNow(int code) {
  // _exit does not flush stdio buffers either, so both streams are flushed by hand.
  fflush(HostConsoleOutput());
  fflush(stdout);
  // _exit skips the exit-time handlers that put the terminal back.
  posix::RestoreTerminal();
  _exit(code);
}

// The terminal has no window messages to pump.
std::atomic<bool> g_messagesDue{false};

bool PumpDueMessage() { return false; }

uintptr_t ConsoleWindowHandle(ConsoleWindow*) { return 0; }

std::vector<std::string> EnvironmentStrings() {
  std::vector<std::string> strings;
  for (char** s = environ; s && *s; s++) strings.emplace_back(*s);
  return strings;
}

// Only the pointer is installed, so the caller's array and strings must outlive their use as the
// environment.
void InstallEnvironment(char** strings) {
  static char** original = nullptr;
  static bool saved = false;
  if (!saved) {
    original = environ;
    saved = true;
  }
  environ = strings ? strings : original;
}

}  // namespace platform
