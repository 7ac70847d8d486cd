// Drives the Win32 platform services from a test program of its own, so
// tests can reach paths the interpreter cannot take on request (the fatal
// box, the deepest stack, exit codes). Each command writes its findings to
// the transcript:
//   fatal | fatal-arg | stack | stack-thread BYTES | stack-box | cmdline
//   exit CODE | hang | keys COUNT | setting NAME | info | write TEXT
//   console TEXT (the console window as the program makes it, showing TEXT
//   until it is asked to close; fullpath NAME; \n, \r and \t in TEXT stand for
//   those characters) | install-env | env-count | pump COUNT | blocks
#include <windows.h>
// windows.h maps WriteConsole to WriteConsoleA; ours is the platform's.
#undef WriteConsole
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/messages.h"
#include "base/run_flags.h"
#include "console/key_queue.h"
#include "platform/platform.h"
#include "platform/win32/main_window.h"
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

// Facts about the console window class that only its own process can read.
std::string DescribeConsoleClass(HWND window) {
  char text[300];
  snprintf(text, sizeof text, "icon %d\nibeam %d\nwhite %d\nmenu %d\n",
           GetClassLongA(window, GCL_HICON) != 0,
           reinterpret_cast<HCURSOR>(GetClassLongA(window, GCL_HCURSOR)) ==
               LoadCursorA(nullptr, IDC_IBEAM),
           reinterpret_cast<HBRUSH>(GetClassLongA(window, GCL_HBRBACKGROUND)) ==
               GetStockObject(WHITE_BRUSH),
           GetMenu(window) != nullptr);
  return text;
}

// The system menu as "menu-item ID TEXT" lines ("-" for a separator).
std::string DescribeSystemMenu(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  std::string lines;
  int count = menu ? GetMenuItemCount(menu) : 0;
  for (int i = 0; i < count; i++) {
    char text[200] = "";
    UINT id = GetMenuItemID(menu, i);
    GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    char line[260];
    snprintf(line, sizeof line, "menu-item %u %s\n", id, text[0] ? text : "-");
    lines += line;
  }
  return lines;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
  }
  return out;
}

// Where the client area and the cells lie, for reading a screenshot.
std::string DescribeGeometry(ConsoleWindow* console) {
  RECT outer;
  GetWindowRect(console->window, &outer);
  POINT origin = {0, 0};
  ClientToScreen(console->window, &origin);
  char text[300];
  snprintf(text, sizeof text,
           "client-x %ld\nclient-y %ld\ncell-width %d\ncell-height %d\n"
           "iconic %d\n",
           origin.x - outer.left, origin.y - outer.top,
           console->buffer.CellWidth(), console->buffer.CellHeight(),
           IsIconic(console->window) ? 1 : 0);
  return text;
}

bool g_gaveUp = false;

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD) { g_gaveUp = true; }

int ShowConsole(HINSTANCE instance, const std::string& text) {
  std::string className = ConsoleClassName(instance);
  if (!RegisterConsoleClass(instance, className.c_str())) return 1;
  ConsoleWindow* console = CreateConsoleWindow(instance, className.c_str());
  HWND window = ConsoleHandle(console);
  if (!window) return 1;
  ShowWindow(window, SW_SHOWMINIMIZED);
  std::string facts = DescribeConsoleClass(window) + DescribeSystemMenu(window);
  win32::TranscriptAppend(facts.data(), facts.size());
  win32::SetConsole(console);
  Report(Unescape(text));
  std::string geometry = DescribeGeometry(console);
  win32::TranscriptAppend(geometry.data(), geometry.size());
  // Closing only sets the flags; the window stays.
  SetTimer(nullptr, 0, 20000, GiveUp);
  while (!g_quitFlag && !g_gaveUp && ConsoleWaitMessage(console)) {
  }
  char after[100];
  snprintf(after, sizeof after, "quit %d\nbreak %d\nwindow-kept %d\n",
           g_quitFlag ? 1 : 0, g_breakFlag ? 1 : 0, IsWindow(window) ? 1 : 0);
  win32::TranscriptAppend(after, strlen(after));
  win32::SetConsole(nullptr);
  DestroyWindow(window);
  DestroyConsoleWindow(console);
  UnregisterClassA(className.c_str(), instance);
  return 0;
}

std::string Joined(const std::vector<std::string>& strings) {
  std::string text;
  for (const std::string& s : strings) {
    if (!text.empty()) text += '|';
    text += s;
  }
  return text;
}

// The environment without the system's hidden per-drive entries.
std::vector<std::string> VisibleEnvironment() {
  std::vector<std::string> visible;
  for (const std::string& s : platform::EnvironmentStrings())
    if (!s.empty() && s[0] != '=') visible.push_back(s);
  std::sort(visible.begin(), visible.end());
  return visible;
}

// What a started program inherits: its exit code is ten times the number of
// variables it sees, plus 1 when TAVRO_ONLY is "one".
int EnvironmentCount() {
  const char* only = getenv("TAVRO_ONLY");
  return static_cast<int>(VisibleEnvironment().size()) * 10 +
         (only && strcmp(only, "one") == 0 ? 1 : 0);
}

DWORD RunChild(const std::string& arguments) {
  std::string path = platform::ModulePath();
  std::string line = "\"" + path + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child;
  if (!CreateProcessA(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &child))
    return 0xFFFFFFFF;
  WaitForSingleObject(child.hProcess, 20000);
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return code;
}

void InstallEnvironmentCheck() {
  std::vector<std::string> before = VisibleEnvironment();
  std::string one = "TAVRO_ONLY=one", two = "TAVRO_OTHER=two words";
  char* wanted[] = {one.data(), two.data(), nullptr};
  platform::InstallEnvironment(wanted);
  std::vector<std::string> after = VisibleEnvironment();
  // Copied at once: getenv's answer lives only until the next change.
  const char* value = getenv("TAVRO_ONLY");
  std::string only = value ? value : "(none)";
  bool pathGone = getenv("PATH") == nullptr;
  DWORD child = RunChild("env-count");
  platform::InstallEnvironment(nullptr);
  bool restored = VisibleEnvironment() == before;
  Report("installed " + Joined(after) + "\n");
  Report("getenv " + only + "\n");
  Report(std::string("path ") + (pathGone ? "gone" : "kept") + "\n");
  Report("child " + std::to_string(child) + "\n");
  Report(std::string("restored ") + (restored ? "yes" : "no") + "\n");
}

// The per-statement message check: its cost when nothing waits, and how
// soon it handles a posted message.
void PumpCheck(int count) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
  QueryPerformanceCounter(&start);
  for (int i = 0; i < count; i++) platform::PumpOneMessage();
  QueryPerformanceCounter(&end);
  double pumpNs = 1e9 * static_cast<double>(end.QuadPart - start.QuadPart) /
                  static_cast<double>(frequency.QuadPart) / count;
  QueryPerformanceCounter(&start);
  for (int i = 0; i < count / 10; i++)
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
  QueryPerformanceCounter(&end);
  double peekNs = 1e9 * static_cast<double>(end.QuadPart - start.QuadPart) /
                  static_cast<double>(frequency.QuadPart) / (count / 10);
  PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
  DWORD posted = GetTickCount();
  bool handled = false;
  while (!handled && GetTickCount() - posted < 1000)
    handled = platform::PumpOneMessage();
  char text[200];
  snprintf(text, sizeof text,
           "pump-ns %.0f\npeek-ns %.0f\nhandled %d\n"
           "handled-ms %lu\n",
           pumpNs, peekNs, handled ? 1 : 0,
           static_cast<unsigned long>(GetTickCount() - posted));
  Report(text);
}

// A block of [size] bytes filled from [seed], and its check.
void FillBlock(unsigned char* block, size_t size, unsigned seed) {
  for (size_t i = 0; i < size; i++)
    block[i] = static_cast<unsigned char>(seed + i * 7);
}

bool BlockHolds(const unsigned char* block, size_t size, unsigned seed) {
  for (size_t i = 0; i < size; i++)
    if (block[i] != static_cast<unsigned char>(seed + i * 7)) return false;
  return true;
}

struct Churn {
  unsigned random;
  int rounds;
  int wrong = 0;
};

unsigned NextRandom(unsigned* state) {
  *state = *state * 1103515245u + 12345u;
  return *state >> 8;
}

// Random mallocs, callocs, reallocs and frees of small and large blocks,
// each block's bytes checked before it changes.
DWORD WINAPI ChurnBlocks(LPVOID parameter) {
  Churn* churn = static_cast<Churn*>(parameter);
  constexpr int kSlots = 256;
  unsigned char* blocks[kSlots] = {};
  size_t sizes[kSlots] = {};
  for (int round = 0; round < churn->rounds; round++) {
    const unsigned slot = NextRandom(&churn->random) % kSlots;
    const unsigned pick = NextRandom(&churn->random);
    // Sizes up to just past the small ones, 0 included, and some large.
    size_t size = pick % 8 == 0 ? 1025 + pick % 70000 : pick % 1100;
    unsigned char* block = blocks[slot];
    const size_t had = sizes[slot];
    if (block && !BlockHolds(block, had, slot)) churn->wrong++;
    blocks[slot] = nullptr;
    sizes[slot] = 0;
    switch (pick % 4) {
      case 0:
        free(block);
        block = static_cast<unsigned char*>(malloc(size));
        break;
      case 1:
        free(block);
        block = static_cast<unsigned char*>(calloc(size, 1));
        for (size_t i = 0; block && i < size; i++)
          if (block[i] != 0) churn->wrong++;
        break;
      case 2: {
        size += 1;  // realloc to 0 frees
        const size_t kept = std::min(size, had);
        block = static_cast<unsigned char*>(realloc(block, size));
        if (block && !BlockHolds(block, kept, slot)) churn->wrong++;
        break;
      }
      default:
        free(block);
        continue;
    }
    if (!block || reinterpret_cast<uintptr_t>(block) % 8 != 0) {
      churn->wrong++;
      free(block);
      continue;
    }
    FillBlock(block, size, slot);
    blocks[slot] = block;
    sizes[slot] = size;
  }
  for (int i = 0; i < kSlots; i++) {
    if (blocks[i] && !BlockHolds(blocks[i], sizes[i], i)) churn->wrong++;
    free(blocks[i]);
  }
  return 0;
}

// The program's malloc family: blocks that keep their bytes on two
// threads at once, blocks the C runtime made itself passed to free and
// realloc, and more small blocks than the program keeps room for.
void BlocksCheck() {
  Churn main{12345u, 200000};
  Churn other{777u, 200000};
  HANDLE thread = CreateThread(nullptr, 0, ChurnBlocks, &other, 0, nullptr);
  ChurnBlocks(&main);
  if (thread) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  int foreign = 0;
  std::vector<char*> copies;
  for (int i = 0; i < 1000; i++) {
    char* copy = _strdup("a text the runtime copies");
    if (!copy) foreign++;
    if (copy && i % 2 == 0) {
      char* longer = static_cast<char*>(realloc(copy, 4000));
      if (!longer || strcmp(longer, "a text the runtime copies") != 0)
        foreign++;
      if (longer) copy = longer;
    }
    copies.push_back(copy);
  }
  for (char* copy : copies) free(copy);
  // 96 MB of 1 KB blocks: beyond the room for small ones.
  std::vector<unsigned char*> many;
  int beyond = 0;
  for (int i = 0; i < 96 * 1024; i++) {
    unsigned char* block = static_cast<unsigned char*>(malloc(1000));
    if (!block) {
      beyond++;
      break;
    }
    FillBlock(block, 1000, static_cast<unsigned>(i));
    many.push_back(block);
  }
  for (size_t i = 0; i < many.size(); i++) {
    if (!BlockHolds(many[i], 1000, static_cast<unsigned>(i))) beyond++;
    free(many[i]);
  }
  char text[200];
  snprintf(text, sizeof text,
           "churn-wrong %d\nthread %d\nforeign-wrong %d\nbeyond-wrong %d\n",
           main.wrong + other.wrong, thread ? 1 : 0, foreign, beyond);
  Report(text);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  win32::OpenTranscript();
  std::string line = commandLine ? commandLine : "";
  std::string command = line.substr(0, line.find(' '));
  std::string argument = line.find(' ') == std::string::npos
                             ? ""
                             : line.substr(line.find(' ') + 1);
  if (command == "fatal") ShowFatalError(kMsgOutOfMemory);
  if (command == "fatal-arg")
    ShowFatalError(kMsgCannotReadFile, argument.c_str());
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
    Report("exiting\n");  // must reach the transcript before the end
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
  } else if (command == "console") {
    return ShowConsole(instance, argument);
  } else if (command == "install-env") {
    InstallEnvironmentCheck();
  } else if (command == "env-count") {
    return EnvironmentCount();
  } else if (command == "pump") {
    PumpCheck(atoi(argument.c_str()));
  } else if (command == "blocks") {
    BlocksCheck();
  } else if (command == "fullpath") {
    ReportBracketed(platform::FullPathName(argument));
  } else if (command == "write") {
    Report(argument);
  } else {
    return 2;
  }
  return 0;
}
