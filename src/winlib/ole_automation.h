// OLE automation for scripts (OLEInvoke, OLEFreeObject): the registration,
// and what the platform side of the library provides. The table and the
// checks every call starts with are portable (ole_automation.cpp); the COM
// work is in ole_automation_win32.cpp, and ole_automation_host.cpp says that
// the Linux program has none.
#pragma once

#include <cstdint>
#include <string_view>

#include "library/vek_library.h"

// The flags values of OLEInvoke, the same as Windows' DISPATCH_ values.
enum OleFlags : int32_t {
  kOleMethod = 1,
  kOlePropertyGet = 2,
  kOlePropertyPut = 4,
};

// The COM side of the library. Without library data (no LibInit, or one
// that found OLE unusable) both functions report that OLE could not be
// initialized, and the routines below are not called.
struct OlePlatform {
  VekLibInit LibInit;
  VekLibTerm LibTerm;
  // [object] and [member] are checked strings, [flags] one of OleFlags;
  // the further arguments are read from the call.
  void (*invoke)(Context* vekcontext, void* data, std::string_view object,
                 std::string_view member, int32_t flags);
  void (*freeObject)(Context* vekcontext, void* data, std::string_view object);
};
extern const OlePlatform kOlePlatform;

void RegisterOleAutomationLibrary(Context* vekcontext);
