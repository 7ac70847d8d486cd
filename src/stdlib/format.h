// The printf family's formatting: the walk of the format, the checks per
// conversion letter, and the text built by the C library's rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ValueSource;
struct Var;

enum class FormatResult {
  kOk,
  kError,   // an error was raised (5103, 5002, 1404, 5109)
  kFailed,  // the C library refused a conversion (a width out of range)
};

// Builds the whole text of [format] ([length] bytes, no zero byte inside)
// with the values of [source] into [out], which is replaced.
FormatResult FormatValues(const char* format, size_t length,
                          ValueSource* source, std::string* out);

// FormatValues of a format whose conversions are all %d, %i, %c and %s
// without flags, width or precision, one for each of the [count] [values],
// each of which passes its letter's check as it lies. False for any other
// format, with [out] left to be replaced.
bool FormatPlainly(const char* format, size_t length, Var* const* values,
                   uint32_t count, std::string* out);
