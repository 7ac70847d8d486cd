// The standard input and output library: its function table, its constants,
// its per-context data, and the writers that send the interpreter's own
// texts through the script's standard streams.
#include "stdlib/stdio_library.h"

#include <cstring>

#include "base/context.h"
#include "base/standard_streams.h"
#include "library/processes.h"
#include "library/vek_library.h"
#include "stdlib/console_routing.h"
#include "stdlib/streams.h"

namespace {

// The writers that were in place before ours. They serve the standard
// streams while these belong to the console (a message box per error
// text), and every context without this library or without a console.
StreamWriter g_otherOutputWriter = nullptr;
StreamWriter g_otherErrorWriter = nullptr;

// True when the script redirected [stream] away from the console.
bool Redirected(Context* context, std::FILE* stream) {
  return context && context->window && FindStdioData(context) &&
         !ConsoleIsAttached(context, stream);
}

void StdioOutputWriter(Context* context, const char* text) {
  if (Redirected(context, stdout)) {
    ConsoleWrite(context, text, 1, strlen(text), stdout);
  } else {
    g_otherOutputWriter(context, text);
  }
}

// Messages follow the script's stderr: redirected to a file, they are
// plain text there.
void StdioErrorWriter(Context* context, const char* text) {
  if (Redirected(context, stderr)) {
    ConsoleWrite(context, text, 1, strlen(text), stderr);
  } else {
    g_otherErrorWriter(context, text);
  }
}

void InstallWriters() {
  if (StandardOutputWriter() != StdioOutputWriter) {
    g_otherOutputWriter = StandardOutputWriter();
    SetStandardOutputWriter(StdioOutputWriter);
  }
  if (StandardErrorWriter() != StdioErrorWriter) {
    g_otherErrorWriter = StandardErrorWriter();
    SetStandardErrorWriter(StdioErrorWriter);
  }
}

void* StdioInit(Context* vekcontext, void* parentData) {
  InstallWriters();
  return NewStdioData(vekcontext, static_cast<StdioData*>(parentData));
}

void StdioTerm(Context* vekcontext, void* data) {
  EndStdioData(vekcontext, static_cast<StdioData*>(data));
}

}  // namespace

const LibraryFunction kStdioFunctions[] = {
    {"freopen", Lib_freopen, 3, 3},
    {"getchar", Lib_getchar, 0, 0},
    {"gets", Lib_gets, 0, 1},
    {"perror", Lib_perror, 0, 1},
    {"printf", Lib_printf, 1, -1, OnlyReads(0, -1)},
    {"putchar", Lib_putchar, 1, 1},
    {"puts", Lib_puts, 1, 1},
    {"scanf", Lib_scanf, 1, -1, OnlyReads(0, 0)},
    {"vprintf", Lib_vprintf, 2, 2, OnlyReads(0, 0)},
    {"vscanf", Lib_vscanf, 2, 2, OnlyReads(0, 0)},
    {"clearerr", Lib_clearerr, 1, 1},
    {"fclose", Lib_fclose, 1, 1},
    {"feof", Lib_feof, 1, 1},
    {"ferror", Lib_ferror, 1, 1},
    {"fflush", Lib_fflush, 1, 1},
    {"fgetc", Lib_fgetc, 1, 1},
    {"fgetpos", Lib_fgetpos, 2, 2},
    {"fgets", Lib_fgets, 1, 3},
    {"fopen", Lib_fopen, 2, 2},
    {"fprintf", Lib_fprintf, 2, -1, OnlyReads(1, -1)},
    {"fputc", Lib_fputc, 2, 2},
    {"fputs", Lib_fputs, 2, 2},
    {"fread", Lib_fread, 3, 3},
    {"fscanf", Lib_fscanf, 2, -1, OnlyReads(1, 1)},
    {"fseek", Lib_fseek, 2, 3},
    {"fsetpos", Lib_fsetpos, 2, 2},
    {"ftell", Lib_ftell, 1, 1},
    {"fwrite", Lib_fwrite, 3, 3},
    {"getc", Lib_fgetc, 1, 1},
    {"putc", Lib_fputc, 2, 2},
    {"remove", Lib_remove, 1, 1},
    {"rename", Lib_rename, 2, 2},
    {"rewind", Lib_rewind, 1, 1},
    {"sprintf", Lib_sprintf, 2, -1, OnlyReads(1, -1), Quick_sprintf},
    {"sscanf", Lib_sscanf, 2, -1, OnlyReads(0, 1)},
    {"tmpfile", Lib_tmpfile, 0, 0},
    {"tmpnam", Lib_tmpnam, 0, 1},
    {"ungetc", Lib_ungetc, 2, 2},
    {"vfprintf", Lib_vfprintf, 3, 3, OnlyReads(1, 1)},
    {"vfscanf", Lib_vfscanf, 3, 3, OnlyReads(1, 1)},
    {"vsprintf", Lib_vsprintf, 3, 3, OnlyReads(1, 1)},
    {"vsscanf", Lib_vsscanf, 3, 3, OnlyReads(0, 1)},
    {nullptr, nullptr, 0, 0},
};

namespace {

// Started programs get a redirected standard stream's file; one attached
// to the console is theirs as the program's own standard handle.
bool RedirectedStandardFile(Context* context, int k, std::string* file) {
  StdioData* data = FindStdioData(context);
  if (!data || !data->standard[k].redirected ||
      ConsoleIsAttached(context, StandardFile(k))) {
    return false;
  }
  *file = data->standard[k].redirection;
  return true;
}

}  // namespace

void RegisterStdioLibrary(Context* vekcontext) {
  SetRedirectionReader(RedirectedStandardFile);
  VekDefineLong(vekcontext, "EOF", -1);
  VekDefineLong(vekcontext, "SEEK_SET", 0);
  VekDefineLong(vekcontext, "SEEK_CUR", 1);
  VekDefineLong(vekcontext, "SEEK_END", 2);
  VekAddLibrary(vekcontext, kStdioFunctions, StdioInit, StdioTerm);
}
