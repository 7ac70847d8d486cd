// Fuzzes the environment text reader: the input's lines are the strings of
// one variable X (X=value, X.member..., X[index]... forms). What is read
// is written back, and the written strings are read and written again
// until they stay the same. A string is written as its bare text, for the
// programs that read the environment, so one whose text spells a literal
// (".22", "12", "'a'") reads back as that literal: the only change a
// rewrite may make, and the only reason it may not read.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/context.h"
#include "driver/environment.h"
#include "fuzz_support.h"
#include "values/var.h"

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

// Whether the value part of one of [strings] reads whole as a literal.
bool SpellsLiteral(Context* context, const std::vector<std::string>& strings) {
  for (const std::string& s : strings) {
    const size_t equals = s.find('=');
    if (equals == std::string::npos) continue;
    Var value{};
    const bool literal =
        ParseLiteral(&value, context, s.c_str() + equals + 1, true, nullptr);
    ClearVar(&value);
    context->state = kStateNone;
    if (literal) return true;
  }
  return false;
}

// An index asks for an array that large, legally, and every row of it is
// written back as a string of its own: an input whose indices multiply
// past this is passed over (X[8388383]=a took minutes and 2 GB).
constexpr int64_t kLargestArray = 100000;

bool AsksForHugeArray(const std::vector<std::string>& strings) {
  for (const std::string& s : strings) {
    int64_t elements = 1;
    for (size_t at = s.find('['); at != std::string::npos;
         at = s.find('[', at + 1)) {
      const long long index = strtoll(s.c_str() + at + 1, nullptr, 0);
      if (index <= 0) continue;
      elements *= std::min<int64_t>(index, kLargestArray) + 1;
      if (elements > kLargestArray) return true;
    }
  }
  return false;
}

// Each rewrite strips at most one level of quotes from a string, and the
// input is short.
constexpr int kMostRewrites = 64;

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
  if (AsksForHugeArray(strings)) return 0;
  std::vector<std::string> written;
  if (!ReadBack(context, strings, &written)) return 0;
  for (int k = 0;; k++) {
    std::vector<std::string> again;
    const bool read = ReadBack(context, written, &again);
    if (read && again == written) break;
    // Read back as a literal, a string may also change the shape of the
    // array it is in, so that a later string no longer fits.
    if (k == kMostRewrites || !SpellsLiteral(context, written))
      abort();  // a value changed, or did not read, for no reason its text
                // gives
    if (!read) break;
    written.swap(again);
  }
  return 0;
}
