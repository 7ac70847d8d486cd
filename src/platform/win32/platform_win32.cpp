// The Win32 side of the platform services.
#include <windows.h>
// windows.h maps WriteConsole to WriteConsoleA; ours is the platform's.
#undef WriteConsole

#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "platform/win32/main_window.h"
#include "platform/win32/win32_platform.h"

namespace {

constexpr char kSettingsKey[] = "SOFTWARE\\Brenik\\TavroW32";

// Stack kept back below what StackRemaining reports: the guard pages at the
// bottom of the reservation, and room for the system calls made at the
// deepest point (an error box there runs the whole dialog code).
constexpr size_t kStackGuardReserve = 256 * 1024;

ConsoleWindow* g_console = nullptr;

// Asks [fill] for text into a buffer of [size], growing it while the
// answer says the text did not fit. fill returns the length written, or
// the size needed (at least [size]) when the buffer was too small.
template <typename Fill>
std::string FetchText(DWORD size, Fill fill) {
  std::string text(size, '\0');
  for (;;) {
    DWORD n = fill(text.data(), static_cast<DWORD>(text.size()));
    if (n < text.size()) {
      text.resize(n);
      return text;
    }
    text.resize(n > text.size() ? n + 1 : text.size() * 2);
  }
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

}  // namespace

namespace win32 {

void SetConsole(ConsoleWindow* console) { g_console = console; }

ConsoleWindow* Console() { return g_console; }

}  // namespace win32

namespace platform {

bool IsPathSeparator(char c) { return c == '\\' || c == ':'; }

char ListSeparator() { return ';'; }

char PreferredPathSeparator() { return '\\'; }

std::string CurrentDirectory() {
  std::string directory = FetchText(MAX_PATH, [](char* buffer, DWORD size) {
    return GetCurrentDirectoryA(size, buffer);
  });
  return directory.empty() ? "." : directory;
}

bool IsExistingFile(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string FullPathName(const std::string& path) {
  return FetchText(MAX_PATH, [&path](char* buffer, DWORD size) {
    return GetFullPathNameA(path.c_str(), size, buffer, nullptr);
  });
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

std::string ModulePath() {
  // A full buffer means the path was cut: ask again with more room.
  return FetchText(MAX_PATH + 1, [](char* buffer, DWORD size) {
    DWORD n = GetModuleFileNameA(nullptr, buffer, size);
    return n >= size - 1 ? size : n;
  });
}

bool IsWindowsNT() { return (GetVersion() & 0x80000000u) == 0; }

std::string WindowsDirectory() {
  return FetchText(400, [](char* buffer, DWORD size) {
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
  if (g_console && !ConsoleWriteText(g_console, text, length)) return;
  win32::TranscriptAppend(text, length);
}

size_t StackRemaining() {
  char here = 0;
  char* base = StackReservationBase();
  if (!base) return SIZE_MAX;
  char* low = base + kStackGuardReserve;
  return &here > low ? static_cast<size_t>(&here - low) : 0;
}

void ExitProcessNow(int code) { ExitProcess(static_cast<UINT>(code)); }

}  // namespace platform
