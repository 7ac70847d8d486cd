// The built-in libraries of every top context, in their fixed order.
#include "library/core_library.h"
#include "library/library_interface.h"
#include "stdlib/standard_libraries.h"

void RegisterBuiltinLibraries(Context* top) {
  RegisterCoreLibrary(top);
  RegisterCharacterClassLibrary(top);
  RegisterMathLibrary(top);
  RegisterDiagnosticsLibrary(top);
  RegisterVariableArgumentsLibrary(top);
  RegisterUtilitiesLibrary(top);
  RegisterStringsLibrary(top);
  RegisterTimeLibrary(top);
}
