// The scanf family's scanning: the walk of the format with its checks and
// the preparation of every destination, then the scan by the C library's
// rules, one conversion at a time, over a text, a stream or the console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct Context;
struct Var;
struct ValueSource;

enum class ScanKind : uint8_t {
  kNone,    // literal text only: the end of the format
  kInt,     // d i o u x
  kFloat,   // e f g
  kChar,    // c without a width
  kChars,   // c with a width
  kString,  // s and [
};

// The format cut after each conversion; each piece's C format ends with
// %n, so a piece tells whether all of it matched.
struct ScanSegment {
  uint32_t formatOffset;  // in ScanWork::formats
  ScanKind kind;
  bool suppressed;
  uint32_t width;        // characters of kChars; the most of kString
  uint32_t widthOffset;  // in formats: where a large width is written at
                         // scan time, bounded by the input that is left
  Var* destination;      // null when suppressed or kNone
};

struct ScanWork {
  std::string pattern;  // the script's format, copied before destinations
                        // change (one of them may share its storage)
  std::string formats;
  std::vector<ScanSegment> segments;
  std::string text;  // a text source; console text as it is typed
  std::vector<char> buffer;
  std::string piece;  // a piece's C format with its width bounded
};

// Most characters %s and %[ take without a width.
constexpr uint32_t kDefaultStringWidth = 1000;

// Checks [format] ([length] bytes) and prepares a destination from
// [source] for every conversion that is not suppressed. False after
// raising (5104, 5105, 5106, 1609, 1610, 1404, 5109); no input is read.
bool PrepareScan(const char* format, size_t length, ValueSource* source,
                 ScanWork* work);

struct ScanInput {
  enum class Kind : uint8_t {
    kText,     // ScanWork::text
    kStream,   // a stream of the C library
    kConsole,  // typed lines, read as they are needed
  };
  Kind kind;
  std::FILE* stream;
};

// Scans a prepared format and stores the values: the number stored, or -1
// when the input ended before the first conversion.
int RunScan(Context* context, ScanWork* work, const ScanInput& input);
