// Fuzzes the printf and scanf format walkers. The input's pieces (split at
// 0xFF) are a format, a text to scan and literals for the values; the
// format is built with the values, then scanned from the text into fresh
// destinations of the values' kinds.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/context.h"
#include "fuzz_support.h"
#include "stdlib/format.h"
#include "stdlib/scan.h"
#include "stdlib/value_source.h"
#include "values/var.h"

namespace {

constexpr size_t kPieces = 8;
// A width or precision past this asks for that much output, legally: a
// gigabyte field is not a finding, so such inputs are passed over.
constexpr int64_t kLargestField = 100000;

bool AsksForHugeField(const std::string& format, std::deque<Var>& values) {
  int64_t run = 0;
  for (char c : format) {
    run = c >= '0' && c <= '9'
              ? std::min<int64_t>(run * 10 + (c - '0'), kLargestField + 1)
              : 0;
    if (run > kLargestField) return true;
  }
  if (format.find('*') == std::string::npos) return false;
  for (Var& var : values) {
    if (!var.data || var.data->dims != 0 || !IsNumericType(var.data->type))
      continue;
    const double number = GetFloat(&var);
    if (number > kLargestField || number < -kLargestField) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietProcess();
  static Context* context = fuzz::NewFencedContext();
  fuzz::LeakCheck check;
  std::string pieces[kPieces];
  fuzz::SplitInput(data, size, pieces, kPieces);
  const std::string& format = pieces[0];
  if (format.find('\0') != std::string::npos) return 0;
  std::deque<Var> values;
  std::vector<Var*> list;
  for (size_t k = 2; k < kPieces; k++) {
    values.emplace_back();
    Var* var = &values.back();
    if (!ParseLiteral(var, context, pieces[k].c_str(), true, nullptr))
      InitVar(var, kTypeUnknown, 0);
    list.push_back(var);
  }
  if (AsksForHugeField(format, values)) {
    for (Var& var : values) ClearVar(&var);
    return 0;
  }
  context->state = kStateNone;
  ValueSource source =
      ListValues(context, list.data(), static_cast<uint32_t>(list.size()));
  std::string out;
  FormatValues(format.data(), format.size(), &source, &out);
  context->state = kStateNone;

  ScanWork work;
  source = ListValues(context, list.data(), static_cast<uint32_t>(list.size()));
  if (PrepareScan(format.data(), format.size(), &source, &work)) {
    work.text = pieces[1];
    RunScan(context, &work, {ScanInput::Kind::kText, nullptr});
  }
  context->state = kStateNone;
  for (Var& var : values) ClearVar(&var);
  return 0;
}
