// Fuzzes the evaluator on whole programs: the input is a script, run from
// its global code through main under the statement budget, with the
// functions that reach outside the run fenced off. LeakSanitizer
// checks what is left at the end.
#include <cstdint>
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietProcess();
  std::string text(reinterpret_cast<const char*>(data), size);
  // Kernel and device files may block an include for ever; no scripts.
  for (const char* path : {"/proc", "/sys", "/dev"})
    if (text.find(path) != std::string::npos) return 0;
  fuzz::LeakCheck check;
  fuzz::RunFenced(text);
  return 0;
}
