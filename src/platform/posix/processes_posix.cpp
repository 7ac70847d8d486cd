// The host side of started programs: posix_spawn for waited and running
// programs, exec for an overlay, and waits in short slices that ask after
// each whether they should stop. A started program shares the terminal and
// the standard descriptors, so a redirected stream's file (and its
// position) is the child's too.
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/terminal_console.h"

extern char** environ;

struct platform::Process {
  pid_t pid = -1;
  bool ended = false;
  int32_t exitCode = -1;
  bool redirected[3] = {};
};

namespace {

constexpr std::chrono::steady_clock::duration kSliceDuration =
    std::chrono::milliseconds(5);

std::vector<char*> ArgumentVector(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& word : words)
    argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// The child owns the terminal while it runs: it gets it in the mode the
// program found it in, and the next key read takes it back.
void HandOverTerminal() {
  fflush(nullptr);
  posix::RestoreTerminal();
}

// A command without a directory is looked for along PATH.
bool NamesDirectory(const std::string& path) {
  return path.find('/') != std::string::npos;
}

bool Reap(platform::Process* process, bool wait) {
  int status = 0;
  const pid_t got = waitpid(process->pid, &status, wait ? 0 : WNOHANG);
  if (got != process->pid) return false;
  process->ended = true;
  process->exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

}  // namespace

namespace platform {

Process* StartProcess(const ProcessStart& start) {
  if (start.words.empty() || start.path.empty()) return nullptr;
  std::vector<char*> argv = ArgumentVector(start.words);
  HandOverTerminal();
  if (start.mode == ProcessMode::kOverlay) {
    if (NamesDirectory(start.path)) {
      execv(start.path.c_str(), argv.data());
    } else {
      execvp(start.path.c_str(), argv.data());
    }
    return nullptr;
  }
  pid_t pid = -1;
  const int failed = NamesDirectory(start.path)
                         ? posix_spawn(&pid, start.path.c_str(), nullptr,
                                       nullptr, argv.data(), environ)
                         : posix_spawnp(&pid, start.path.c_str(), nullptr,
                                        nullptr, argv.data(), environ);
  if (failed) return nullptr;
  Process* process = new Process;
  process->pid = pid;
  for (int k = 0; k < 3; k++)
    process->redirected[k] = !start.standard[k].file.empty();
  return process;
}

ProcessWait WaitForProcess(ConsoleWindow*, Process* process,
                           uint32_t milliseconds, bool (*stop)(void* data),
                           void* data, int32_t* exitCode) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (stop(data)) return ProcessWait::kStopped;
    if (process->ended || Reap(process, false)) {
      *exitCode = process->exitCode;
      return ProcessWait::kEnded;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return ProcessWait::kRunning;
    const std::chrono::steady_clock::duration left = deadline - now;
    std::this_thread::sleep_for(std::min(left, kSliceDuration));
  }
}

int32_t AwaitProcessWindow(ConsoleWindow*, Process* process, bool (*)(void*),
                           void*) {
  return static_cast<int32_t>(process->pid);
}

int64_t RedirectionPosition(Process* process, int k) {
  if (!process->redirected[k]) return -1;
  // The child moved the shared descriptor itself.
  std::FILE* const streams[3] = {stdin, stdout, stderr};
  return lseek(fileno(streams[k]), 0, SEEK_CUR);
}

void CloseProcess(Process* process) { delete process; }

bool FileNamesIgnoreCase() { return false; }

}  // namespace platform
