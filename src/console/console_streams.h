// The streams that belong to the console: the three standard streams with
// the name each was last opened on, and every stream opened on "CON".
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class ConsoleStreams {
 public:
  static constexpr const char kConsoleName[] = "CON";

  // Enters the process's standard streams, each attached as "CON".
  ConsoleStreams(std::FILE* input, std::FILE* output, std::FILE* error);

  // Detaches [stream] first; a [name] of "CON" or "CON:" (any case)
  // attaches it again. A standard stream records [name] whatever it is.
  void Attach(std::FILE* stream, const char* name);
  void Detach(std::FILE* stream);
  bool IsAttached(std::FILE* stream) const;
  // The name recorded for a standard stream; null for any other stream.
  const char* StreamName(std::FILE* standardStream) const;

 private:
  struct Standard {
    std::FILE* stream;
    std::string name;
  };
  Standard standard_[3];
  std::vector<std::FILE*> attached_;
};
