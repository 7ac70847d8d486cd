// Raising errors, the position line, the fatal box and the stack check.
#include "base/errors.h"

#include <cstdio>

#include "base/context.h"
#include "base/messages.h"
#include "base/standard_streams.h"
#include "base/token.h"
#include "platform/platform.h"

namespace {

void WriteMessageV(Context* context, int index, va_list args) {
  std::string text = FormatTextV(MessageText(index), args);
  WriteStandardError(context, text.c_str());
}

}  // namespace

std::string FormatTextV(const char* format, va_list args) {
  // Formatting uses up a va_list, so the first pass works on a copy and leaves args intact for a
  // second one.
  va_list copy;
  va_copy(copy, args);
  char small[256];
  int n = vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  // A result of 255 characters still fits beside the terminator; from 256 on, the text is
  // formatted again at its full length.
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
  std::string text(static_cast<size_t>(n), '\0');
  vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  return text;
}

void RaiseError(Context* context, int index, ...) {
  // Only an earlier error stops this one; a pending exit is overwritten. The state is set before
  // anything is written, so an error raised during the output returns here.
  if (context->state == kStateError) return;
  context->state = kStateError;
  if (index != 0) {
    va_list args;
    va_start(args, index);
    WriteMessageV(context, index, args);
    va_end(args);
  }
  PrintPosition(context);
}

void RaiseErrorIfNone(Context* context, int index, ...) {
  if (context->state != kStateNone) return;
  if (index != 0) {
    va_list args;
    va_start(args, index);
    WriteMessageV(context, index, args);
    va_end(args);
  }
  // Index 0 adds no second message: it just sets the error state and prints the position.
  RaiseError(context, 0);
}

void VekLibErrorPrintf(Context* context, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);
  va_end(args);
  WriteStandardError(context, text.c_str());
  // If an error was already pending, this returns at once, so the text above is written but no
  // position line follows.
  RaiseError(context, 0);
}

void ShowFatalError(int index, ...) {
  // The fatal box needs no context and no memory beyond this buffer.
  char text[400];
  va_list args;
  va_start(args, index);
  // Longer text is cut to 399 characters and a terminator.
  vsnprintf(text, sizeof text, MessageText(index), args);
  va_end(args);
  platform::ShowMessageBox(text, true);
  platform::ExitProcessNow(255);
}

void PrintPosition(Context* context) {
  const char* file = nullptr;
  unsigned line = 0;
  // Without a known source position nothing is written.
  if (!TokenPosition(context, &file, &line)) return;
  std::string text = FormatText(MessageText(kMsgErrorNear), file, line);
  WriteStandardError(context, text.c_str());
}

bool StackCheck(Context* context) {
  // Exactly kStackReserveBytes left still passes.
  if (platform::StackRemaining() >= kStackReserveBytes) return true;
  VekLibErrorPrintf(context, MessageText(kMsgStackTooLow));
  return false;
}
