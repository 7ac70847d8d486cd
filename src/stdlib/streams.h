// Streams of the standard input and output library: the library data of a
// context (its open files and the standard streams' redirections), stream
// handles and their validation, opening, reopening, closing and restoring.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "stdlib/scan.h"

struct Context;
struct Var;

// Handles scripts hold. 0 is no stream; the standard streams keep theirs
// for the life of the process; opened streams count up from there.
constexpr int32_t kStdinHandle = 1000;
constexpr int32_t kStdoutHandle = 1001;
constexpr int32_t kStderrHandle = 1002;
constexpr int32_t kFirstFileHandle = 1003;

constexpr int kStandardStreamCount = 3;

struct OpenFile {
  OpenFile* next;
  int32_t handle;
  std::FILE* stream;
};

// ORDER STANDARD: stdin, stdout, stderr.
struct StandardStream {
  const char* name;  // the script variable, "stdin"
  const char* mode;  // the mode it is restored with
  int32_t handle;
  std::string redirection;  // valid while redirected
  bool redirected;
  bool own;  // redirected by this context, not inherited
};

struct StdioData {
  StdioData* parent;
  OpenFile* openFiles;  // newest first
  Context* context;
  StandardStream standard[kStandardStreamCount];
  int32_t nextHandle;  // used in the data without a parent
  // Reused between calls, so that formatting, scanning and line input
  // cost no heap traffic once warm.
  std::string text;    // the printf family's text
  std::string line;    // fgets and gets
  std::string record;  // fread and fwrite
  ScanWork scan;
};

// The library data of [context]'s standard input and output library, or
// null when it has none.
StdioData* FindStdioData(Context* context);

StdioData* NewStdioData(Context* vekcontext, StdioData* parent);
// Closes the context's files and restores the standard streams.
void EndStdioData(Context* vekcontext, StdioData* data);

// The C library's standard stream [k] (ORDER STANDARD).
std::FILE* StandardFile(int k);

// The stream argument [k] of the call: an int scalar naming a standard
// stream or an open stream of this context or an ancestor. Null after
// raising 5102 (or 1404).
std::FILE* StreamArgument(Context* vekcontext, uint32_t k);

// fopen's opening, with the mode completed for text append; 0 when it
// fails.
int32_t OpenStream(Context* vekcontext, const char* name, const char* mode);
// A stream the C library made (tmpfile), entered in the open-file list.
int32_t AdoptStream(Context* vekcontext, std::FILE* stream);
// freopen: the handle, or 0.
int32_t ReopenStream(Context* vekcontext, const char* name, const char* mode,
                     std::FILE* stream, int32_t handle);
// fclose: a standard stream is restored and 0 returned.
int CloseStream(Context* vekcontext, std::FILE* stream);
