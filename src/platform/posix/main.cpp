// The host program's entry: rebuilds one command line from argv and runs it
// on a thread with a large, known stack.
#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/errors.h"
#include "base/messages.h"
#include "driver/bind.h"
#include "driver/startup.h"
#include "platform/posix/console_posix.h"
#include "platform/posix/host_options.h"
#include "platform/posix/posix_stack.h"
#include "platform/posix/terminal_console.h"

namespace {

// Deep script recursion needs room; the pages are only touched when used.
constexpr size_t kInterpreterStackBytes = 256u << 20;

struct RunRequest {
  std::string commandLine;
  int exitCode;
};

void OutOfMemory() { ShowFatalError(kMsgOutOfMemory); }

// Arguments holding blanks or tabs are put back in double quotes.
std::string RebuildCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; i++) {
    if (i > 1) line += ' ';
    bool quote = strpbrk(argv[i], " \t") != nullptr;
    if (quote) line += '"';
    line += argv[i];
    if (quote) line += '"';
  }
  return line;
}

void* RunInterpreter(void* arg) {
  RunRequest* request = static_cast<RunRequest*>(arg);
  posix::RecordStackBounds();
  ConsoleWindow* console = CreateHostConsole();
  request->exitCode = RunCommandLine(request->commandLine, console);
  DestroyHostConsole(console);
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(OutOfMemory);
  posix::InstallTerminalConsole();
  UseOwnConsoleDescriptors();
  InitStartupState();
  // A bound program hands even these to its main.
  if (argc == 2 && !IsBound() && RunHostOption(argv[1])) {
    fflush(stdout);
    return 0;
  }
  RunRequest request{RebuildCommandLine(argc, argv), 255};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kInterpreterStackBytes);
  pthread_t thread;
  if (pthread_create(&thread, &attr, RunInterpreter, &request) != 0) {
    // No big stack to be had: run here with whatever the main thread has.
    RunInterpreter(&request);
  } else {
    pthread_join(thread, nullptr);
  }
  pthread_attr_destroy(&attr);
  fflush(stdout);
  return request.exitCode;
}
