// The built-in libraries of every top context, in their fixed order.
#include "library/core_library.h"
#include "library/library_interface.h"

void RegisterBuiltinLibraries(Context* top) { RegisterCoreLibrary(top); }
