// The top context of a program run.
#include "driver/program_context.h"

#include <string>

#include "base/context.h"
#include "base/startup_facts.h"
#include "driver/environment.h"
#include "engine/program_run.h"
#include "frontend/define_table.h"
#include "frontend/name_resolution.h"
#include "values/variable_name.h"

namespace {

Var* EnvironmentHook(Context* context, const char* name) {
  return EnvironmentVariable(
      static_cast<EnvironmentTable*>(context->environment), context, name);
}

}  // namespace

Context* NewProgramContext(ConsoleWindow* window) {
  SetEnvironmentVariableHook(EnvironmentHook);
  Context* context = NewTopContext(window);
  context->environment = NewEnvironmentTable();
  DefinePredefinedNames(context->defines, Startup().isWindowsNT);
  RegisterBuiltinLibraries(context);
  return context;
}

void DestroyProgramContext(Context* top) {
  // Termination callbacks may still set environment variables: the
  // update is written after they ran.
  DestroyContextTables(top);
  EnvironmentTable* environment =
      static_cast<EnvironmentTable*>(top->environment);
  if (environment) {
    UpdateEnvironmentStrings(environment);
    const char* file = EnvironmentString(environment, "TAVRO_ESET");
    if (file && *file) {
      std::string name = file;  // the update rewrites the strings
      WriteEnvironmentUpdate(environment, top, name.c_str());
    }
    DestroyEnvironmentTable(environment);
  }
  DestroyContext(top);
}
