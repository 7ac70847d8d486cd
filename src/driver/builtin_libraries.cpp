// The built-in libraries of every top context, in their fixed order.
#include "library/core_library.h"
#include "library/library_interface.h"
#include "stdlib/console_keys.h"
#include "stdlib/standard_libraries.h"
#include "stdlib/stdio_library.h"
#include "winlib/dynamic_link.h"
#include "winlib/ole_automation.h"
#include "winlib/window_library.h"

void RegisterBuiltinLibraries(Context* top) {
  RegisterCoreLibrary(top);
  RegisterConsoleKeysLibrary(top);
  RegisterCharacterClassLibrary(top);
  RegisterMathLibrary(top);
  RegisterDiagnosticsLibrary(top);
  RegisterDynamicLinkLibrary(top);
  RegisterVariableArgumentsLibrary(top);
  RegisterStdioLibrary(top);
  RegisterUtilitiesLibrary(top);
  RegisterStringsLibrary(top);
  RegisterTimeLibrary(top);
  RegisterWindowLibrary(top);
  RegisterOleAutomationLibrary(top);
}
