// The list of streams that belong to the console.
#include "console/console_streams.h"

#include <algorithm>

#include "base/text.h"

ConsoleStreams::ConsoleStreams(std::FILE* input, std::FILE* output,
                               std::FILE* error)
    : standard_{{input, ""}, {output, ""}, {error, ""}} {
  for (const Standard& s : standard_) Attach(s.stream, kConsoleName);
}

void ConsoleStreams::Attach(std::FILE* stream, const char* name) {
  Detach(stream);
  if (EqualsIgnoreCase(name, "CON") || EqualsIgnoreCase(name, "CON:"))
    attached_.push_back(stream);
  for (Standard& s : standard_)
    if (s.stream == stream) s.name = name;
}

void ConsoleStreams::Detach(std::FILE* stream) {
  attached_.erase(std::remove(attached_.begin(), attached_.end(), stream),
                  attached_.end());
}

bool ConsoleStreams::IsAttached(std::FILE* stream) const {
  return std::find(attached_.begin(), attached_.end(), stream) !=
         attached_.end();
}

const char* ConsoleStreams::StreamName(std::FILE* standardStream) const {
  for (const Standard& s : standard_)
    if (s.stream == standardStream) return s.name.c_str();
  return nullptr;
}
