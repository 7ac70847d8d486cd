// Contexts and the program run. The evaluator is not part of this build
// yet: a program is found and opened, then reported as not runnable.
#include "engine/program_run.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/bind.h"
#include "driver/command_line.h"
#include "driver/errors.h"
#include "driver/messages.h"
#include "driver/standard_streams.h"
#include "driver/startup.h"
#include "engine/context.h"

Context* NewTopContext(ConsoleWindow* window) {
  Context* context = static_cast<Context*>(calloc(1, sizeof(Context)));
  if (!context) ShowFatalError(kMsg0003);
  context->owns = kOwnsAll;
  context->window = window;
  return context;
}

void DestroyContext(Context* context) { free(context); }

bool RunCode(Context* context, const char* source, bool /*callMain*/,
             int mode, Context* /*callerContext*/, int* result) {
  std::string text = source;
  TrimWhitespace(text);
  std::vector<std::string> arguments;
  if ((mode & kRunDecide) != kRunText) {
    std::string programPath = ProgramPath();
    arguments = SplitArguments(text, IsBound() ? &programPath : nullptr);
    if ((mode & kRunDecide) == kRunDecide)
      mode = LooksLikeFileName(arguments) ? kRunFile : kRunText;
  }
  *result = 255;
  if ((mode & kRunDecide) == kRunFile) {
    AddDefaultExtension(arguments[0]);
    FILE* file = fopen(arguments[0].c_str(), "rb");
    if (!file) {
      RaiseError(context, kMsg0001, arguments[0].c_str());
      return false;
    }
    fclose(file);
  }
  WriteStandardError(context, "This build cannot run Vek programs yet.");
  context->state = kStateError;
  return false;
}
