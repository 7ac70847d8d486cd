// Writers for the program's own standard output and standard error texts.
#include "base/standard_streams.h"

#include <cstring>

#include "platform/platform.h"

namespace {

// Sends the program's own texts through two replaceable function pointers, one for output and one
// for errors. The default writers ignore the context they are given. Setting a null writer puts
// the default back, so the pointers are never null and the write functions call them without a
// check.
void ConsoleOutputWriter(Context*, const char* text) {
  platform::WriteConsole(text, strlen(text));
}

void MessageBoxErrorWriter(Context*, const char* text) {
  platform::ShowMessageBox(text, false);
}

StreamWriter g_outputWriter = ConsoleOutputWriter;
StreamWriter g_errorWriter = MessageBoxErrorWriter;

}  // namespace

void SetStandardOutputWriter(StreamWriter writer) {
  g_outputWriter = writer ? writer : ConsoleOutputWriter;
}

void SetStandardErrorWriter(StreamWriter writer) {
  g_errorWriter = writer ? writer : MessageBoxErrorWriter;
}

StreamWriter StandardOutputWriter() { return g_outputWriter; }

StreamWriter StandardErrorWriter() { return g_errorWriter; }

void WriteStandardOutput(Context* context, const char* text) {
  g_outputWriter(context, text);
}

void WriteStandardError(Context* context, const char* text) {
  g_errorWriter(context, text);
}
