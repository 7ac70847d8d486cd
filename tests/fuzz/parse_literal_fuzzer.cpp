// Fuzzes ParseLiteral: the whole text and its prefix forms; what is read
// must end inside the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/context.h"
#include "fuzz_support.h"
#include "values/var.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietProcess();
  fuzz::LeakCheck check;
  Context context{};
  const char* text = reinterpret_cast<const char*>(data);
  for (bool whole : {true, false}) {
    Var var{};
    const char* end = nullptr;
    if (ParseLiteralN(&var, &context, text, size, whole, &end)) {
      if (end < text || end > text + size) abort();
      ClearVar(&var);
    }
    context.state = kStateNone;
  }
  std::string terminated(text, size);
  Var var{};
  if (ParseLiteral(&var, &context, terminated.c_str(), false, nullptr))
    ClearVar(&var);
  return 0;
}
