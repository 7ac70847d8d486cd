// Where the program's own texts for standard output and standard error go.
// The console routing installs its writers once streams exist; until then
// output goes to the console and each error text to a message box.
#pragma once

struct Context;

using StreamWriter = void (*)(Context* context, const char* text);

void SetStandardOutputWriter(StreamWriter writer);
void SetStandardErrorWriter(StreamWriter writer);

// The writers in place, so that a replacement can hand texts on.
StreamWriter StandardOutputWriter();
StreamWriter StandardErrorWriter();

void WriteStandardOutput(Context* context, const char* text);
void WriteStandardError(Context* context, const char* text);
