// Drives the Win32 platform services from a test program of its own, so
// tests can reach paths the interpreter cannot take on request (the fatal
// box, the deepest stack, exit codes). Each command writes its findings to
// the transcript:
//   fatal | fatal-arg | stack | stack-thread BYTES | stack-box | cmdline
//   exit CODE | hang | keys COUNT | setting NAME | info | write TEXT
#include <windows.h>
// windows.h maps WriteConsole to WriteConsoleA; ours is the platform's.
#undef WriteConsole
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/errors.h"
#include "driver/messages.h"
#include "platform/platform.h"
#include "platform/win32/win32_platform.h"

namespace {

void Report(const std::string& text) {
  platform::WriteConsole(text.data(), text.size());
}

// One line "[text]".
void ReportBracketed(const std::string& text) {
  std::string line(1, '[');
  line += text;
  line += "]\n";
  Report(line);
}

struct StackWalk {
  bool showBox = false;
  int depth = 0;
  size_t lowest = 0;
  size_t touched = 0;
};

// Uses what StackRemaining promised: [bytes] more below this frame.
__attribute__((noinline)) void UseStack(size_t bytes) {
  volatile char* block = static_cast<volatile char*>(alloca(bytes));
  block[0] = 1;
  block[bytes - 1] = 1;
}

// A kilobyte per level, recursing as long as the interpreter would keep
// running statements.
__attribute__((noinline)) int Recurse(StackWalk* walk, int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  frame[sizeof frame - 1] = 0;
  size_t left = platform::StackRemaining();
  if (left < kStackReserveBytes) {
    walk->depth = depth;
    walk->lowest = left;
    // Everything reported must really be there, and the reserve on top of
    // it must carry a system dialog.
    if (left > 64) UseStack(left - 64);
    walk->touched = left > 64 ? left - 64 : 0;
    if (walk->showBox)
      MessageBoxA(nullptr, "deep", nullptr, MB_ICONSTOP | MB_SYSTEMMODAL);
    return frame[0];
  }
  return Recurse(walk, depth + 1) + frame[sizeof frame - 1];
}

void WalkStack(bool showBox) {
  StackWalk walk;
  walk.showBox = showBox;
  size_t start = platform::StackRemaining();
  Recurse(&walk, 1);
  char text[200];
  snprintf(text, sizeof text, "start %lu\ndepth %d\nlowest %lu\ntouched %lu\n",
           static_cast<unsigned long>(start), walk.depth,
           static_cast<unsigned long>(walk.lowest),
           static_cast<unsigned long>(walk.touched));
  Report(text);
}

DWORD WINAPI WalkStackThread(void*) {
  WalkStack(false);
  return 0;
}

int CollectKeys(HINSTANCE instance, int count) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "TavroKeys";
  RegisterClassA(&windowClass);
  HWND window =
      CreateWindowExA(0, "TavroKeys", "keys", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                      100, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  SetTimer(window, 1, 10000, nullptr);
  std::string codes;
  int seen = 0;
  MSG message;
  while (seen < count && GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER) break;
    if (message.message == WM_CHAR) {
      codes += std::to_string(message.wParam) + "\n";
      seen++;
    }
    DispatchMessageA(&message);
  }
  Report(codes);
  DestroyWindow(window);
  return seen == count ? 0 : 1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  win32::OpenTranscript();
  std::string line = commandLine ? commandLine : "";
  std::string command = line.substr(0, line.find(' '));
  std::string argument = line.find(' ') == std::string::npos
                             ? ""
                             : line.substr(line.find(' ') + 1);
  if (command == "fatal") ShowFatalError(kMsg0003);
  if (command == "fatal-arg") ShowFatalError(kMsg0100, argument.c_str());
  if (command == "stack") {
    WalkStack(false);
  } else if (command == "stack-box") {
    WalkStack(true);
  } else if (command == "stack-thread") {
    SIZE_T bytes = strtoul(argument.c_str(), nullptr, 0);
    HANDLE thread = CreateThread(nullptr, bytes, WalkStackThread, nullptr,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) return 1;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  } else if (command == "cmdline") {
    ReportBracketed(GetCommandLineA());
    ReportBracketed(line);
  } else if (command == "exit") {
    platform::ExitProcessNow(
        static_cast<int>(strtoul(argument.c_str(), nullptr, 0)));
  } else if (command == "hang") {
    Sleep(INFINITE);
  } else if (command == "keys") {
    return CollectKeys(instance, atoi(argument.c_str()));
  } else if (command == "setting") {
    std::string value;
    if (platform::ReadSetting(argument.c_str(), &value))
      ReportBracketed(value);
    else
      Report("none\n");
  } else if (command == "info") {
    Report(platform::ModulePath() + "\n" +
           (platform::IsWindowsNT() ? "nt\n" : "95\n") +
           platform::WindowsDirectory() + "\n" + platform::CurrentDirectory() +
           "\n");
  } else if (command == "write") {
    Report(argument);
  } else {
    return 2;
  }
  return 0;
}
