// The script functions of the printf and scanf families.
#include <cstdint>
#include <cstdio>

#include "base/errors.h"  // ShowFatalError
#include "library/quick_arguments.h"
#include "library/vek_library.h"
#include "stdlib/console_routing.h"
#include "stdlib/format.h"
#include "stdlib/scan.h"
#include "stdlib/stdio_library.h"
#include "stdlib/streams.h"
#include "stdlib/value_source.h"
#include "values/var.h"

namespace {

StdioData* DataOf(Context* vekcontext) {
  return static_cast<StdioData*>(VekLibData(vekcontext));
}

bool TextArgument(Context* vekcontext, uint32_t k, std::string_view* out) {
  Var* var = VekFuncVarCheck(vekcontext, k, VekCheckString);
  if (!var) return false;
  *out = TextOf(var);
  return true;
}

// The values from argument [k] on, or from the va_list argument [k].
bool ValuesFrom(Context* vekcontext, uint32_t k, bool vaList,
                ValueSource* out) {
  if (!vaList) {
    *out = ArgumentValues(vekcontext, k);
    return true;
  }
  VaList list;
  if (!VaListArgumentOf(vekcontext, k, &list)) return false;
  *out = VaListValues(vekcontext, list);
  return true;
}

// The text of the format argument [k] with the values after it, in the
// context's text buffer. False after an error; [failed] when the C
// library refused a conversion.
bool BuildText(Context* vekcontext, uint32_t k, bool vaList, bool* failed) {
  std::string_view format;
  ValueSource values;
  if (!TextArgument(vekcontext, k, &format) ||
      !ValuesFrom(vekcontext, k + 1, vaList, &values)) {
    return false;
  }
  const FormatResult result = FormatValues(format.data(), format.size(),
                                           &values, &DataOf(vekcontext)->text);
  *failed = result == FormatResult::kFailed;
  return result != FormatResult::kError;
}

// printf and its forms: the text goes out in one piece.
void PrintTo(Context* vekcontext, std::FILE* stream, uint32_t k, bool vaList) {
  bool failed = false;
  if (!BuildText(vekcontext, k, vaList, &failed)) return;
  const std::string& text = DataOf(vekcontext)->text;
  if (failed) {
    VekReturnLong(vekcontext, -1);
    return;
  }
  const size_t written =
      ConsoleWrite(vekcontext, text.data(), 1, text.size(), stream);
  // A count an int cannot hold is reported as the C library does: -1.
  const bool counted = written == text.size() && text.size() <= INT32_MAX;
  VekReturnLong(vekcontext, counted ? static_cast<int32_t>(text.size()) : -1);
}

void PrintToFile(Context* vekcontext, bool vaList) {
  std::FILE* stream = StreamArgument(vekcontext, 0);
  if (stream) PrintTo(vekcontext, stream, 1, vaList);
}

// The text and its zero byte at the start of [destination]; its length.
int32_t PutText(Var* destination, const std::string& text) {
  // The text and its zero byte must fit an array from index 0.
  if (text.size() > INT32_MAX) ShowFatalError(kMsgOutOfMemory);
  PutTerminated(destination, text);
  return static_cast<int32_t>(text.size());
}

// sprintf: the text and its zero byte at the start of the destination;
// what lies beyond stays.
void PrintToString(Context* vekcontext, bool vaList) {
  Var* destination = VekFuncVar(vekcontext, 0);
  if (!destination || !VekSetType(vekcontext, destination, kTypeByte, 1)) {
    return;
  }
  VekMarkString(destination);
  bool failed = false;
  if (!BuildText(vekcontext, 1, vaList, &failed)) return;
  if (failed) {
    VekReturnLong(vekcontext, -1);
    return;
  }
  VekReturnLong(vekcontext, PutText(destination, DataOf(vekcontext)->text));
}

// The scanf family: the format argument [k], destinations after it, and
// [input] (a text source already in the work's text).
void ScanFrom(Context* vekcontext, uint32_t k, bool vaList,
              const ScanInput& input) {
  ScanWork* work = &DataOf(vekcontext)->scan;
  std::string_view format;
  ValueSource destinations;
  if (!TextArgument(vekcontext, k, &format)) return;
  work->pattern.assign(format);
  if (!ValuesFrom(vekcontext, k + 1, vaList, &destinations) ||
      !PrepareScan(work->pattern.data(), work->pattern.size(), &destinations,
                   work)) {
    return;
  }
  VekReturnLong(vekcontext, RunScan(vekcontext, work, input));
}

// A stream attached to the console is read as typed lines.
ScanInput StreamInput(Context* vekcontext, std::FILE* stream) {
  if (ConsoleIsAttached(vekcontext, stream)) {
    return {ScanInput::Kind::kConsole, nullptr};
  }
  return {ScanInput::Kind::kStream, stream};
}

void ScanFile(Context* vekcontext, bool vaList) {
  std::FILE* stream = StreamArgument(vekcontext, 0);
  if (stream) ScanFrom(vekcontext, 1, vaList, StreamInput(vekcontext, stream));
}

void ScanString(Context* vekcontext, bool vaList) {
  std::string_view source;
  if (!TextArgument(vekcontext, 0, &source)) return;
  DataOf(vekcontext)->scan.text.assign(source);
  ScanFrom(vekcontext, 1, vaList, {ScanInput::Kind::kText, nullptr});
}

}  // namespace

// printf(format, values...)
void Lib_printf(Context* vekcontext) { PrintTo(vekcontext, stdout, 0, false); }

// fprintf(file, format, values...)
void Lib_fprintf(Context* vekcontext) { PrintToFile(vekcontext, false); }

// sprintf(destination, format, values...)
void Lib_sprintf(Context* vekcontext) { PrintToString(vekcontext, false); }

// sprintf of a plain format into a byte array.
bool Quick_sprintf(void* data, Var* const* args, uint32_t argc,
                   VekQuickResult* result) {
  Var* destination = args[0];
  VarData* storage = destination->data;
  if (!storage || destination->isLiteral || IsElementHandle(destination) ||
      storage->type != kTypeByte || storage->dims != 1 ||
      !IsQuickText(args[1])) {
    return false;
  }
  std::string& text = static_cast<StdioData*>(data)->text;
  const std::string_view format = QuickTextOf(args[1]);
  if (!FormatPlainly(format.data(), format.size(), args + 2, argc - 2, &text)) {
    return false;
  }
  MarkString(storage);
  *result = {nullptr, false, PutText(destination, text)};
  return true;
}

// vprintf(format, va_list)
void Lib_vprintf(Context* vekcontext) { PrintTo(vekcontext, stdout, 0, true); }

// vfprintf(file, format, va_list)
void Lib_vfprintf(Context* vekcontext) { PrintToFile(vekcontext, true); }

// vsprintf(destination, format, va_list)
void Lib_vsprintf(Context* vekcontext) { PrintToString(vekcontext, true); }

// scanf(format, destinations...)
void Lib_scanf(Context* vekcontext) {
  ScanFrom(vekcontext, 0, false, StreamInput(vekcontext, stdin));
}

// fscanf(file, format, destinations...)
void Lib_fscanf(Context* vekcontext) { ScanFile(vekcontext, false); }

// sscanf(string, format, destinations...)
void Lib_sscanf(Context* vekcontext) { ScanString(vekcontext, false); }

// vscanf(format, va_list)
void Lib_vscanf(Context* vekcontext) {
  ScanFrom(vekcontext, 0, true, StreamInput(vekcontext, stdin));
}

// vfscanf(file, format, va_list)
void Lib_vfscanf(Context* vekcontext) { ScanFile(vekcontext, true); }

// vsscanf(string, format, va_list)
void Lib_vsscanf(Context* vekcontext) { ScanString(vekcontext, true); }
