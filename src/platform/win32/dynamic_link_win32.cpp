// Modules and raw calls on Windows: LoadLibraryA and GetProcAddress find
// the procedure, and the guarded stack call pushes the words and calls it.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/fault_guard_win32.h"

namespace {

std::vector<uint32_t> StackWords(const platform::CallArgument* args,
                                 size_t count) {
  std::vector<uint32_t> words;
  words.reserve(2 * count);
  for (size_t i = 0; i < count; ++i) {
    switch (args[i].kind) {
      case platform::CallArgument::Kind::kInt:
        words.push_back(static_cast<uint32_t>(args[i].i));
        break;
      case platform::CallArgument::Kind::kPointer:
        words.push_back(
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(args[i].p)));
        break;
      case platform::CallArgument::Kind::kDouble: {
        uint32_t halves[2];
        memcpy(halves, &args[i].d, sizeof halves);
        words.push_back(halves[0]);
        words.push_back(halves[1]);
        break;
      }
    }
  }
  return words;
}

}  // namespace

namespace platform {

void* OpenModule(const char* name, uint32_t* error, std::string* detail) {
  // No system box for a drive that is not ready: the script hears of it.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  SetErrorMode(oldMode | SEM_FAILCRITICALERRORS);
  HMODULE module = LoadLibraryA(name);
  if (!module) *error = GetLastError();
  SetErrorMode(oldMode);
  detail->clear();
  return reinterpret_cast<void*>(module);
}

void CloseModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

bool IsWrongMachineError(uint32_t error) {
  return error == ERROR_BAD_EXE_FORMAT;
}

void* ModuleProcedure(void* module, const char* name, uint32_t* error,
                      std::string* detail) {
  FARPROC address = GetProcAddress(static_cast<HMODULE>(module), name);
  if (!address) *error = GetLastError();
  detail->clear();
  return reinterpret_cast<void*>(address);
}

void* ModuleOrdinal(void* module, uint32_t ordinal, uint32_t* error,
                    std::string* detail) {
  detail->clear();
  // GetProcAddress reads a "name" above 0xFFFF as a text address.
  if (ordinal == 0 || ordinal > 0xFFFF) {
    *error = ERROR_PROC_NOT_FOUND;
    return nullptr;
  }
  FARPROC address =
      GetProcAddress(static_cast<HMODULE>(module), MAKEINTRESOURCEA(ordinal));
  if (!address) *error = GetLastError();
  return reinterpret_cast<void*>(address);
}

bool SupportsConvention(CallConvention /*convention*/) { return true; }

RawCallResult RawCall(void* procedure, CallConvention convention,
                      const CallArgument* args, size_t count) {
  std::vector<uint32_t> words = StackWords(args, count);
  // PASCAL pushes from the first word to the last.
  if (convention == CallConvention::kPascal)
    std::reverse(words.begin(), words.end());
  RawCallResult result{};
  result.value = win32::GuardedStackCall(procedure, words.data(),
                                         static_cast<uint32_t>(words.size()),
                                         &result.bytesRemoved, &result.fault);
  result.bytesPushed = static_cast<uint32_t>(4 * words.size());
  return result;
}

}  // namespace platform
