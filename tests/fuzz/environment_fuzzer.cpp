// Fuzzes the environment text reader: the input's lines are the strings of
// one variable X (X=value, X.member..., X[index]... forms). What is read
// is written back, and the written strings must read back to themselves.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/context.h"
#include "driver/environment.h"
#include "fuzz_support.h"

namespace {

// The strings of X after reading [strings]; false when they do not read.
bool ReadBack(Context* context, const std::vector<std::string>& strings,
              std::vector<std::string>* out) {
  EnvironmentTable* table = NewEnvironmentTableFrom(strings);
  Var* var = EnvironmentVariable(table, context, "X");
  if (var) WriteEnvironmentText(var, "X", out);
  DestroyEnvironmentTable(table);
  context->state = kStateNone;
  return var != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietProcess();
  static Context* context = fuzz::NewFencedContext();
  fuzz::LeakCheck check;
  std::vector<std::string> strings{"X"};
  for (size_t i = 0; i < size; i++) {
    if (data[i] == '\n') {
      strings.push_back("X");
    } else if (data[i] != 0) {
      strings.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<std::string> first, second;
  if (!ReadBack(context, strings, &first)) return 0;
  if (!ReadBack(context, first, &second) || first != second) abort();
  return 0;
}
