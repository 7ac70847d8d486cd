// The Win32 side of started programs: CreateProcessA in a console of its
// own, waits that keep the thread's windows working, and the search for a
// program's top-level window.
#include <windows.h>

#include <cstring>

#include "platform/platform.h"

struct platform::Process {
  PROCESS_INFORMATION info = {};
  // Inheritable handles on redirected files, null for the program's own.
  HANDLE files[3] = {};
};

namespace {

constexpr DWORD kIdleWait = 10000;
constexpr int kWindowLooks = 45;
constexpr uint32_t kWindowLookInterval = 333;

constexpr DWORD kStandardHandleIds[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE,
                                         STD_ERROR_HANDLE};

// A new inheritable handle on a redirected file: input reads, output and
// error write from where the script's stream stands. Both kinds share
// reading and writing: a copy of the handle may outlive the program a
// little (its console host inherits it too), and the script must still be
// able to open the file afterwards.
HANDLE OpenRedirection(int k, const platform::StandardRedirection& r) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  const bool input = k == 0;
  HANDLE file =
      CreateFileA(r.file.c_str(), input ? GENERIC_READ : GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  if (!input) {
    LARGE_INTEGER at;
    at.QuadPart = r.position;
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
  }
  return file;
}

void CloseFiles(platform::Process* process) {
  for (HANDLE& file : process->files) {
    if (file) CloseHandle(file);
    file = nullptr;
  }
}

// Handles the thread's waiting messages; false once WM_QUIT arrived (it is
// posted again for the loops outside).
bool HandleWaitingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

struct WindowSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK LookAtWindow(HWND window, LPARAM data) {
  WindowSearch* search = reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

namespace platform {

Process* StartProcess(const ProcessStart& start) {
  Process* process = new Process;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  if (start.mode == ProcessMode::kWait) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE* slots[3] = {&startup.hStdInput, &startup.hStdOutput,
                        &startup.hStdError};
    for (int k = 0; k < 3; k++) {
      if (start.standard[k].file.empty()) {
        *slots[k] = GetStdHandle(kStandardHandleIds[k]);
      } else {
        process->files[k] = OpenRedirection(k, start.standard[k]);
        *slots[k] = process->files[k];
      }
    }
  }
  // CreateProcessA may write into the command line.
  std::string line = start.commandLine;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE,
                      CREATE_NEW_CONSOLE, nullptr, nullptr, &startup,
                      &process->info)) {
    CloseFiles(process);
    delete process;
    return nullptr;
  }
  WaitForInputIdle(process->info.hProcess, kIdleWait);
  return process;
}

ProcessWait WaitForProcess(ConsoleWindow*, Process* process,
                           uint32_t milliseconds, bool (*stop)(void* data),
                           void* data, int32_t* exitCode) {
  const DWORD deadline = GetTickCount() + milliseconds;
  for (;;) {
    if (stop(data)) return ProcessWait::kStopped;
    const DWORD now = GetTickCount();
    const DWORD left =
        static_cast<int32_t>(deadline - now) > 0 ? deadline - now : 0;
    // Messages that came before the wait wake it too.
    const DWORD woke = MsgWaitForMultipleObjectsEx(
        1, &process->info.hProcess, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0 + 1) {
      if (!HandleWaitingMessages()) return ProcessWait::kStopped;
      continue;
    }
    if (woke == WAIT_FAILED) return ProcessWait::kFailed;
    DWORD code = 0;
    if (!GetExitCodeProcess(process->info.hProcess, &code))
      return ProcessWait::kFailed;
    *exitCode = static_cast<int32_t>(code);
    if (code != STILL_ACTIVE) return ProcessWait::kEnded;
    if (woke == WAIT_TIMEOUT) return ProcessWait::kRunning;
  }
}

int32_t AwaitProcessWindow(ConsoleWindow* console, Process* process,
                           bool (*stop)(void* data), void* data) {
  for (int look = 0; look < kWindowLooks; look++) {
    int32_t code = 0;
    const ProcessWait waited = WaitForProcess(
        console, process, kWindowLookInterval, stop, data, &code);
    if (waited != ProcessWait::kRunning) return 0;
    WindowSearch search = {process->info.dwProcessId, nullptr};
    EnumWindows(LookAtWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found)
      return static_cast<int32_t>(reinterpret_cast<intptr_t>(search.found));
  }
  return 0;
}

int64_t RedirectionPosition(Process* process, int k) {
  if (!process->files[k]) return -1;
  LARGE_INTEGER zero = {}, at = {};
  if (!SetFilePointerEx(process->files[k], zero, &at, FILE_CURRENT)) return -1;
  return at.QuadPart;
}

void CloseProcess(Process* process) {
  CloseHandle(process->info.hProcess);
  CloseHandle(process->info.hThread);
  CloseFiles(process);
  delete process;
}

bool FileNamesIgnoreCase() { return true; }

}  // namespace platform
