// The Win32 side of the platform services.
#include <windows.h>
// windows.h maps WriteConsole to WriteConsoleA; ours is the platform's.
#undef WriteConsole

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/main_window.h"
#include "platform/win32/win32_platform.h"

namespace {

constexpr char kSettingsKey[] = "SOFTWARE\\Brenik\\TavroW32";

// Looking at the message queue is a server round trip under Wine, far
// dearer than a statement, with a yield and a pass over the display's
// events; the queue is looked at once per tick interval. Reading the
// clock at every statement is a call too: a ticker thread marks each
// interval instead, and the statement reads the mark. 10 ms is shorter
// than a frame of the screen and than Windows' own clock tick, which is
// what a shorter Sleep waits there anyway.
constexpr DWORD kPumpIntervalMs = 10;

// Stack kept back below what StackRemaining reports: the guard pages at the
// bottom of the reservation, and room for the system calls made at the
// deepest point (an error box there runs the whole dialog code).
constexpr size_t kStackGuardReserve = 256 * 1024;

ConsoleWindow* g_console = nullptr;
DWORD g_lastPump = 0;  // without a ticker: when the queue was found empty
bool g_tickerTried = false;
bool g_ticking = false;
bool g_environmentSaved = false;
std::vector<std::string> g_originalEnvironment;

// Asks [fill] for text into a buffer of [size] characters, growing it
// while the answer says the text did not fit. fill returns the length
// written, or the size needed (at least [size]) when the buffer was too
// small; 0 (failure) gives an empty text.
template <typename Text, typename Fill>
Text FetchText(DWORD size, Fill fill) {
  Text text(size, 0);
  for (;;) {
    DWORD n = fill(text.data(), static_cast<DWORD>(text.size()));
    if (n < text.size()) {
      text.resize(n);
      return text;
    }
    text.resize(n > text.size() ? n + 1 : text.size() * 2);
  }
}

std::wstring Widen(const std::string& text) {
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(),
                              static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                      wide.data(), n);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  int n =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                          nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                      text.data(), n, nullptr, nullptr);
  return text;
}

// Lowest address of the current thread's stack reservation.
char* StackReservationBase() {
  // The thread block keeps it (DeallocationStack, offset 0xE0C on x86):
  // one load, cheap enough for a check before every statement.
  char* base;
  asm("movl %%fs:0xE0C, %0" : "=r"(base));
  if (base) return base;
  MEMORY_BASIC_INFORMATION info;
  char here = 0;
  if (VirtualQuery(&here, &info, sizeof info) == 0) return nullptr;
  return static_cast<char*>(info.AllocationBase);
}

char FoldCase(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

size_t NameLength(const std::string& entry) {
  // A leading '=' belongs to the name ("=C:=C:\\dir").
  size_t equals = entry.find('=', 1);
  return equals == std::string::npos ? entry.size() : equals;
}

// Sets or (with an empty value) removes a variable for the C library and
// for the process, which programs started later inherit.
void PutEnvironment(const std::string& name, const std::string& value) {
  std::string entry = name + "=";
  if (value.empty()) {
    _putenv(entry.c_str());
    SetEnvironmentVariableA(name.c_str(), "");
  } else {
    entry += value;
    _putenv(entry.c_str());
  }
}

DWORD WINAPI PumpTicker(LPVOID) {
  for (;;) {
    Sleep(kPumpIntervalMs);
    platform::g_messagesDue.store(true, std::memory_order_relaxed);
  }
}

// Starts the ticker on first use; without one the clock is read instead.
bool Ticking() {
  if (!g_tickerTried) {
    g_tickerTried = true;
    HANDLE thread = CreateThread(nullptr, 64 * 1024, PumpTicker, nullptr,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread) {
      CloseHandle(thread);
      g_ticking = true;
    }
  }
  return g_ticking;
}

}  // namespace

namespace win32 {

void SetConsole(ConsoleWindow* console) { g_console = console; }

}  // namespace win32

namespace platform {

bool SkipsInterpreterLine() { return false; }

bool DashIsStandardInput() { return false; }

bool IsPathSeparator(char c) { return c == '\\' || c == ':'; }

bool IsDirectorySeparator(char c) { return c == '\\' || c == '/'; }

char ListSeparator() { return ';'; }

char PreferredPathSeparator() { return '\\'; }

std::string CurrentDirectory() {
  std::string directory =
      FetchText<std::string>(MAX_PATH, [](char* buffer, DWORD size) {
        return GetCurrentDirectoryA(size, buffer);
      });
  return directory.empty() ? "." : directory;
}

bool IsExistingFile(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The ANSI call stops at MAX_PATH characters; the wide one does not.
std::string FullPathName(const std::string& path) {
  std::wstring wide = Widen(path);
  return Narrow(
      FetchText<std::wstring>(MAX_PATH, [&wide](wchar_t* buffer, DWORD size) {
        return GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
      }));
}

bool ReadSetting(const char* name, std::string* value) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return false;
  bool ok = false;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) ==
          ERROR_SUCCESS &&
      type == REG_SZ) {
    std::string text(size + 1, '\0');
    if (RegQueryValueExA(key, name, nullptr, &type,
                         reinterpret_cast<BYTE*>(text.data()),
                         &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
      // A stored value need not end with its zero byte.
      text.resize(size);
      size_t end = text.find('\0');
      if (end != std::string::npos) text.resize(end);
      *value = text;
      ok = true;
    }
  }
  RegCloseKey(key);
  return ok;
}

bool WriteSetting(const char* name, const char* text) {
  HKEY key;
  DWORD disposition;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      &disposition) != ERROR_SUCCESS)
    return false;
  LONG status = text ? RegSetValueExA(key, name, 0, REG_SZ,
                                      reinterpret_cast<const BYTE*>(text),
                                      static_cast<DWORD>(strlen(text) + 1))
                     : RegDeleteValueA(key, name);
  RegCloseKey(key);
  // Deleting a value that is not there leaves what was asked for.
  return status == ERROR_SUCCESS || (!text && status == ERROR_FILE_NOT_FOUND);
}

std::string ModulePath() {
  // A full buffer means the path was cut: ask again with more room.
  return FetchText<std::string>(MAX_PATH + 1, [](char* buffer, DWORD size) {
    DWORD n = GetModuleFileNameA(nullptr, buffer, size);
    return n >= size - 1 ? size : n;
  });
}

bool IsWindowsNT() { return (GetVersion() & 0x80000000u) == 0; }

std::string WindowsDirectory() {
  return FetchText<std::string>(400, [](char* buffer, DWORD size) {
    return GetWindowsDirectoryA(buffer, size);
  });
}

void ShowMessageBox(const char* text, bool fatal) {
  if (win32::TranscriptActive()) {
    win32::TranscriptAppend(text, strlen(text));
    win32::TranscriptAppend("\n", 1);
    return;
  }
  if (fatal) {
    MessageBoxA(nullptr, text, nullptr, MB_ICONSTOP | MB_TASKMODAL);
    return;
  }
  HWND owner = g_console ? ConsoleHandle(g_console) : nullptr;
  MessageBoxA(owner, text, nullptr, MB_ICONSTOP | MB_SYSTEMMODAL);
}

void WriteConsole(const char* text, size_t length) {
  if (g_console) {
    ConsoleWriteText(g_console, text, length);  // the transcript included
  } else {
    win32::TranscriptAppend(text, length);
  }
}

size_t StackRemaining() {
  char here = 0;
  char* base = StackReservationBase();
  if (!base) return SIZE_MAX;
  char* low = base + kStackGuardReserve;
  return &here > low ? static_cast<size_t>(&here - low) : 0;
}

int RunSystemCommand(const char* command) { return std::system(command); }

void ExitProcessNow(int code) { ExitProcess(static_cast<UINT>(code)); }

std::atomic<bool> g_messagesDue{true};

bool PumpDueMessage() {
  bool ticking = Ticking();
  DWORD now = 0;
  if (!ticking) {
    now = GetTickCount();
    if (now - g_lastPump < kPumpIntervalMs) return false;
  }
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (ticking) {
      g_messagesDue.store(false, std::memory_order_relaxed);
    } else {
      g_lastPump = now;
    }
    return false;
  }
  // More may be waiting: look again at the next statement.
  TranslateMessage(&message);
  DispatchMessageA(&message);
  return true;
}

uintptr_t ConsoleWindowHandle(ConsoleWindow* console) {
  return console ? reinterpret_cast<uintptr_t>(ConsoleHandle(console)) : 0;
}

std::vector<std::string> EnvironmentStrings() {
  std::vector<std::string> strings;
  char* block = GetEnvironmentStringsA();
  if (!block) return strings;
  for (const char* s = block; *s; s += strlen(s) + 1) strings.emplace_back(s);
  FreeEnvironmentStringsA(block);
  return strings;
}

void InstallEnvironment(char** strings) {
  if (!g_environmentSaved) {
    g_originalEnvironment = EnvironmentStrings();
    g_environmentSaved = true;
  }
  std::vector<std::string> wanted;
  if (strings) {
    for (char** s = strings; *s; s++) wanted.emplace_back(*s);
  } else {
    wanted = g_originalEnvironment;
  }
  // The hidden per-drive directories ("=C:=...") are the system's own.
  auto visible = [](const std::string& entry) {
    return !entry.empty() && entry[0] != '=';
  };
  // Names compare without regard to case.
  auto name = [](const std::string& entry) {
    std::string folded = entry.substr(0, NameLength(entry));
    for (char& c : folded) c = FoldCase(c);
    return folded;
  };
  std::unordered_set<std::string> wantedNames;
  for (const std::string& w : wanted) wantedNames.insert(name(w));
  const std::vector<std::string> current = EnvironmentStrings();
  for (const std::string& entry : current) {
    if (!visible(entry) || wantedNames.count(name(entry))) continue;
    std::string removed = entry.substr(0, NameLength(entry));
    _putenv((removed + "=").c_str());
    SetEnvironmentVariableA(removed.c_str(), nullptr);
  }
  // An entry already there as it is wanted needs nothing: each one put is
  // a round trip to the system, and installing a table again is common.
  const std::unordered_set<std::string> present(current.begin(), current.end());
  for (const std::string& w : wanted) {
    if (!visible(w) || present.count(w)) continue;
    size_t n = NameLength(w);
    PutEnvironment(w.substr(0, n), n < w.size() ? w.substr(n + 1) : "");
  }
}

}  // namespace platform
