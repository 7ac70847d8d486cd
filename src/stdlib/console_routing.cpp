// The console routing: console streams reach the console window and its
// key queue, every other stream the C library.
#include "stdlib/console_routing.h"

#include <cstdarg>
#include <cstring>

#include "base/context.h"
#include "base/errors.h"
#include "base/run_flags.h"
#include "console/console.h"
#include "console/console_streams.h"
#include "console/key_queue.h"
#include "platform/platform.h"

namespace {

constexpr int kBackspace = 8;
constexpr int kLineFeed = 10;
constexpr int kCarriageReturn = 13;
constexpr int kCtrlZ = 26;

// Pieces of a typed line that ConsoleGetTypedLine reads at a time.
constexpr int kTypedChunk = 1024;

// Console input belongs to the process, as the console's key queue does.
struct ConsoleInput {
  bool pendingLineFeed = false;  // a carriage return was just delivered
  bool atEnd = false;
  std::string typed;  // typed text a scan gave back, from typedNext on
  size_t typedNext = 0;
};

ConsoleInput g_input;

ConsoleWindow* ConsoleOf(Context* context) {
  return context ? context->window : nullptr;
}

bool StopWaiting(Context* context) {
  if (g_quitFlag || g_breakFlag) return true;
  for (Context* c = context; c; c = c->parent) {
    if (c->state != kStateNone) return true;
  }
  return false;
}

// The next character of the console; [typedEarlier] tells that it was
// given back by a scan and has been echoed already.
int NextConsoleChar(Context* context, bool* typedEarlier) {
  *typedEarlier = false;
  int c;
  if (g_input.pendingLineFeed) {
    g_input.pendingLineFeed = false;
    c = kLineFeed;
  } else if (g_input.typedNext < g_input.typed.size()) {
    *typedEarlier = true;
    c = static_cast<unsigned char>(g_input.typed[g_input.typedNext++]);
    if (g_input.typedNext == g_input.typed.size()) {
      g_input.typed.clear();
      g_input.typedNext = 0;
    }
  } else {
    c = ConsoleReadKey(context);
    if (c == kCarriageReturn) g_input.pendingLineFeed = true;
    if (c == kCtrlZ) c = -1;
  }
  g_input.atEnd = c == -1;
  return c;
}

void Echo(Context* context, int c) {
  if (!ConsoleIsAttached(context, stdout)) {
    ConsoleFormat(context, stdout, "%c", c);
    return;
  }
  const char character = static_cast<char>(c);
  ConsoleEcho(context->window, &character, character ? 1 : 0);
}

// The attached form of ConsoleGetLine.
char* ReadConsoleLine(Context* context, char* buffer, int size) {
  if (size < 1) return nullptr;
  int i = 0;
  while (i < size - 1) {
    bool typedEarlier = false;
    const int c = NextConsoleChar(context, &typedEarlier);
    if (c == -1) {
      if (i == 0) return nullptr;
      break;
    }
    if (c == kBackspace) {
      if (i > 0) {
        Echo(context, c);
        i--;
      }
    } else if (c != kCarriageReturn) {
      buffer[i++] = static_cast<char>(c);
      if (!typedEarlier) Echo(context, c);
      if (c == kLineFeed) break;
    }
  }
  buffer[i] = '\0';
  return buffer;
}

}  // namespace

bool ConsoleIsAttached(Context* context, std::FILE* stream) {
  ConsoleWindow* console = ConsoleOf(context);
  return console && ConsoleStreamsOf(console)->IsAttached(stream);
}

size_t ConsoleWrite(Context* context, const void* data, size_t size,
                    size_t count, std::FILE* stream) {
  if (!ConsoleIsAttached(context, stream)) {
    return fwrite(data, size, count, stream);
  }
  const size_t bytes = size * count;
  if (bytes == 0) return count;
  // The console takes a zero-terminated text: it ends at the first zero.
  const char* text = static_cast<const char*>(data);
  const size_t length = strnlen(text, bytes);
  if (stream == stderr) {
    platform::ShowMessageBox(std::string(text, length).c_str(), false);
    return count;
  }
  return ConsoleWriteText(context->window, text, length) ? count : 0;
}

int ConsoleFormat(Context* context, std::FILE* stream, const char* format,
                  ...) {
  va_list args;
  va_start(args, format);
  int result;
  if (!ConsoleIsAttached(context, stream)) {
    result = vfprintf(stream, format, args);
  } else {
    // Built whole: a message quoting a long name is neither cut nor
    // allowed to overflow a buffer.
    const std::string text = FormatTextV(format, args);
    result = static_cast<int>(
        ConsoleWrite(context, text.data(), 1, text.size(), stream));
  }
  va_end(args);
  return result;
}

int ConsoleGetChar(Context* context, std::FILE* stream) {
  if (!ConsoleIsAttached(context, stream)) return fgetc(stream);
  bool typedEarlier = false;
  return NextConsoleChar(context, &typedEarlier);
}

int ConsoleUngetChar(Context* context, int c, std::FILE* stream) {
  if (!ConsoleIsAttached(context, stream)) return ungetc(c, stream);
  if (c == kCarriageReturn || c == -1) return c;
  if (g_input.typedNext < g_input.typed.size()) {
    // Text given back by a scan comes before the key queue.
    if (g_input.typedNext > 0) {
      g_input.typed[--g_input.typedNext] = static_cast<char>(c);
    } else {
      g_input.typed.insert(g_input.typed.begin(), static_cast<char>(c));
    }
  } else {
    ConsoleKeysOf(context->window)->UngetKey(static_cast<uint32_t>(c));
  }
  g_input.atEnd = false;
  return c;
}

char* ConsoleGetLine(Context* context, char* buffer, int size,
                     std::FILE* stream) {
  if (!ConsoleIsAttached(context, stream)) {
    return size > 0 ? fgets(buffer, size, stream) : nullptr;
  }
  return ReadConsoleLine(context, buffer, size);
}

size_t ConsoleRead(Context* context, void* buffer, size_t size, size_t count,
                   std::FILE* stream) {
  if (!ConsoleIsAttached(context, stream)) {
    return fread(buffer, size, count, stream);
  }
  if (size == 0) return 0;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  const size_t total = size * count;
  size_t n = 0;
  while (n < total) {
    bool typedEarlier = false;
    const int c = NextConsoleChar(context, &typedEarlier);
    if (c == -1) break;
    out[n++] = static_cast<unsigned char>(c);
  }
  return n / size;
}

int ConsoleReadKey(Context* context) {
  ConsoleWindow* console = ConsoleOf(context);
  if (!console) return -1;
  KeyQueue* keys = ConsoleKeysOf(console);
  uint32_t code = 0;
  while (!keys->PopKey(&code)) {
    if (StopWaiting(context) || !ConsoleWaitMessage(console)) return -1;
  }
  return static_cast<int>(code);
}

int ConsoleReadKeyEcho(Context* context) {
  const int key = ConsoleReadKey(context);
  if (key != -1) Echo(context, key);
  return key;
}

int ConsoleKeyWaiting(Context* context) {
  ConsoleWindow* console = ConsoleOf(context);
  if (!console) return 0;
  KeyQueue* keys = ConsoleKeysOf(console);
  if (keys->Empty()) ConsolePollKeys(console);
  return static_cast<int>(keys->PeekKey());
}

bool ConsoleGetTypedLine(Context* context, std::string* text) {
  if (!ConsoleOf(context)) return false;
  char chunk[kTypedChunk];
  bool any = false;
  while (ReadConsoleLine(context, chunk, kTypedChunk)) {
    const size_t length = strlen(chunk);
    text->append(chunk, length);
    any = true;
    // Only a full piece without its line feed has more of the line after it.
    if (length < kTypedChunk - 1 || chunk[length - 1] == '\n') break;
  }
  return any;
}

void ConsoleKeepTyped(const char* text, size_t length) {
  if (length == 0) return;
  g_input.typed.erase(0, g_input.typedNext);
  g_input.typed.insert(0, text, length);
  g_input.typedNext = 0;
  g_input.atEnd = false;
}

bool ConsoleAtEnd() { return g_input.atEnd; }

void ConsoleClearEnd() { g_input.atEnd = false; }
