// The tokenized-code byte stream of bound executables: one function at a
// time, little-endian, with 16-bit lengths and counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Context;
struct FunctionRecord;

constexpr uint16_t kStreamFunctionStart = 0xFFFF;
constexpr uint16_t kStreamFunctionEnd = 0xFFFE;

// Resolves [function]'s names and appends its start mark, name, names
// count, body tokens (markers left out) and end mark to [out]. False when
// the names could not be resolved (an error is raised), or when the
// function does not fit the stream's 16-bit fields: a name or constant
// longer than 65535 bytes, more than 32767 names, or a bracket further than
// 65535 tokens from its partner. Nothing is appended then, so a stream is
// never corrupt; the bind step reports its write error.
bool WriteFunctionCode(FunctionRecord* function, Context* context,
                       std::string* out);

// The bytes not read yet.
struct CodeReader {
  const uint8_t* position;
  const uint8_t* end;
};

// Reads one function whose start mark has been read: its record arrives
// resolved and is added to [context]'s function list. Null, with nothing
// added, when the bytes end early or do not form a function (a damaged
// executable); the position is then unspecified.
FunctionRecord* ReadFunctionCode(Context* context, CodeReader* reader);
