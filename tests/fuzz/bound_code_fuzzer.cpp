// Fuzzes the bound-code loader: the input is the code appended to a bound
// program. What loads is run as a bound program runs, under the statement
// budget; what is damaged must be refused, not run.
#include <cstdint>
#include <string>

#include "base/context.h"
#include "driver/bind.h"
#include "fuzz_support.h"

namespace {

const uint8_t* g_code;
size_t g_size;

bool LoadInput(Context* child, std::string* opened) {
  *opened = "bound";
  return ReadBoundCode(child, g_code, g_size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietProcess();
  g_code = data;
  g_size = size;
  ProgramHooks hooks;
  hooks.load = LoadInput;
  fuzz::LeakCheck check;
  fuzz::RunFenced("bound", hooks);
  return 0;
}
