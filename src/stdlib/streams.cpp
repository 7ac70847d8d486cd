// The library data of the standard input and output library, stream
// handles, and opening, reopening, closing and restoring streams.
#include "stdlib/streams.h"

#include <cstring>

#include "base/context.h"
#include "console/console.h"
#include "console/console_streams.h"
#include "library/vek_library.h"
#include "platform/stream_files.h"
#include "stdlib/stdio_library.h"
#include "values/var.h"

namespace {

constexpr char kConsoleName[] = "CON";
constexpr char kNullName[] = "NUL";
// Text files may end with this byte, which text-mode reads take as the end.
constexpr unsigned char kCtrlZ = 26;

// ORDER STANDARD
constexpr const char* kStandardNames[kStandardStreamCount] = {"stdin", "stdout",
                                                              "stderr"};
constexpr const char* kStandardModes[kStandardStreamCount] = {"rt", "wt", "wt"};
constexpr int32_t kStandardHandles[kStandardStreamCount] = {
    kStdinHandle, kStdoutHandle, kStderrHandle};

ConsoleStreams* StreamsOf(Context* context) {
  return context && context->window ? ConsoleStreamsOf(context->window)
                                    : nullptr;
}

// Attaches [stream] when [name] names the console; a standard stream
// records the name whatever it is.
void Attach(Context* context, std::FILE* stream, const char* name) {
  if (ConsoleStreams* streams = StreamsOf(context)) {
    streams->Attach(stream, name);
  }
}

void Detach(Context* context, std::FILE* stream) {
  if (ConsoleStreams* streams = StreamsOf(context)) streams->Detach(stream);
}

int StandardIndex(std::FILE* stream) {
  for (int k = 0; k < kStandardStreamCount; ++k) {
    if (StandardFile(k) == stream) return k;
  }
  return -1;
}

// The mode passed on: "r", "w" or "a", then any of "+bt"; a text append
// mode is also opened for reading. False for any other mode, which the C
// libraries do not all refuse gracefully.
bool CompleteMode(const char* mode, std::string* out) {
  if (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a') return false;
  if (strspn(mode + 1, "+bt") != strlen(mode + 1) || strlen(mode) > 4) {
    return false;
  }
  *out = mode;
  if (strchr(mode, 'a') && !strchr(mode, 'b') && !strchr(mode, '+')) {
    out->push_back('+');
  }
  return true;
}

// A text file opened for appending loses a final Ctrl-Z, so that what is
// written follows the old text, and is positioned at its end.
void PrepareTextAppend(std::FILE* stream, const std::string& mode) {
  if (mode.find('a') == std::string::npos ||
      mode.find('b') != std::string::npos) {
    return;
  }
  platform::TrimFinalByte(stream, kCtrlZ);
  fseek(stream, 0, SEEK_END);
}

StdioData* RootOf(StdioData* data) {
  while (data->parent) data = data->parent;
  return data;
}

int32_t AddOpenFile(StdioData* data, std::FILE* stream) {
  OpenFile* entry = new OpenFile;
  entry->handle = RootOf(data)->nextHandle++;
  entry->stream = stream;
  entry->next = data->openFiles;
  data->openFiles = entry;
  return entry->handle;
}

// Takes [stream] out of the open-file list that holds it (this context's
// or an ancestor's).
void RemoveOpenFile(StdioData* data, std::FILE* stream) {
  for (StdioData* d = data; d; d = d->parent) {
    for (OpenFile** link = &d->openFiles; *link; link = &(*link)->next) {
      if ((*link)->stream == stream) {
        OpenFile* entry = *link;
        *link = entry->next;
        delete entry;
        return;
      }
    }
  }
}

std::FILE* FindStream(StdioData* data, int32_t handle) {
  for (int k = 0; k < kStandardStreamCount; ++k) {
    if (handle == kStandardHandles[k]) return StandardFile(k);
  }
  for (StdioData* d = data; d; d = d->parent) {
    for (OpenFile* e = d->openFiles; e; e = e->next) {
      if (e->handle == handle) return e->stream;
    }
  }
  return nullptr;
}

// Gives standard stream [k] back to the parent's redirection, or to the
// console; only when this context redirected it, unless [always].
void RestoreStandard(Context* context, StdioData* data, int k, bool always) {
  StandardStream& s = data->standard[k];
  if (!s.own && !always) return;
  const StandardStream* inherited =
      data->parent && data->parent->standard[k].redirected
          ? &data->parent->standard[k]
          : nullptr;
  const std::string target = inherited ? inherited->redirection : kConsoleName;
  // The parent's file is appended to: reopening it for writing from its
  // start would lose what the parent wrote there.
  const char* mode = inherited && k > 0 ? "at" : s.mode;
  std::FILE* stream = StandardFile(k);
  Detach(context, stream);
  std::string name = target;
  if (!platform::ReopenStream(target.c_str(), mode, stream)) {
    platform::ReopenStream(kNullName, s.mode, stream);
    name = kConsoleName;
  }
  s.own = inherited && name != target;
  s.redirected = inherited != nullptr;
  s.redirection = s.redirected ? name : std::string();
  Attach(context, stream, name.c_str());
}

}  // namespace

std::FILE* StandardFile(int k) {
  switch (k) {
    case 0:
      return stdin;
    case 1:
      return stdout;
    default:
      return stderr;
  }
}

StdioData* FindStdioData(Context* context) {
  if (!context) return nullptr;
  for (LibraryRecord* r = context->libraries; r; r = r->next) {
    if (r->functions == kStdioFunctions)
      return static_cast<StdioData*>(r->data);
  }
  return nullptr;
}

StdioData* NewStdioData(Context* vekcontext, StdioData* parent) {
  StdioData* data = new StdioData{};
  data->parent = parent;
  data->context = vekcontext;
  data->nextHandle = kFirstFileHandle;
  for (int k = 0; k < kStandardStreamCount; ++k) {
    StandardStream& s = data->standard[k];
    s.name = kStandardNames[k];
    s.mode = kStandardModes[k];
    s.handle = kStandardHandles[k];
    s.redirected = parent && parent->standard[k].redirected;
    if (s.redirected) s.redirection = parent->standard[k].redirection;
    s.own = false;
    Var* var = VekCreateGlobal(vekcontext, s.name);
    if (VekSetType(vekcontext, var, kTypeInt, 0)) VekPutLong(var, s.handle);
  }
  return data;
}

void EndStdioData(Context* vekcontext, StdioData* data) {
  while (OpenFile* entry = data->openFiles) {
    data->openFiles = entry->next;
    Detach(vekcontext, entry->stream);
    fclose(entry->stream);
    delete entry;
  }
  for (int k = 0; k < kStandardStreamCount; ++k) {
    RestoreStandard(vekcontext, data, k, false);
  }
  delete data;
}

std::FILE* StreamArgument(Context* vekcontext, uint32_t k) {
  Var* var = VekFuncVar(vekcontext, k);
  if (!var) return nullptr;
  // A handle is an int: a byte or float holding the same number is not.
  if (VekDataType(var) == kTypeInt && VekDimension(var) == 0) {
    StdioData* data = static_cast<StdioData*>(VekLibData(vekcontext));
    if (std::FILE* stream = FindStream(data, VekGetLong(var))) return stream;
  }
  VekLibErrorPrintf(vekcontext, MessageText(kMsgInvalidFileVariable));
  return nullptr;
}

int32_t OpenStream(Context* vekcontext, const char* name, const char* mode) {
  std::string completed;
  if (!name[0] || !CompleteMode(mode, &completed)) return 0;
  std::FILE* stream = platform::OpenStream(name, completed.c_str());
  if (!stream) return 0;
  StdioData* data = static_cast<StdioData*>(VekLibData(vekcontext));
  const int32_t handle = AddOpenFile(data, stream);
  Attach(vekcontext, stream, name);
  PrepareTextAppend(stream, completed);
  return handle;
}

int32_t AdoptStream(Context* vekcontext, std::FILE* stream) {
  return AddOpenFile(static_cast<StdioData*>(VekLibData(vekcontext)), stream);
}

int32_t ReopenStream(Context* vekcontext, const char* name, const char* mode,
                     std::FILE* stream, int32_t handle) {
  std::string completed;
  if (!CompleteMode(mode, &completed)) return 0;
  StdioData* data = static_cast<StdioData*>(VekLibData(vekcontext));
  const int k = StandardIndex(stream);
  Detach(vekcontext, stream);
  if (!platform::ReopenStream(name, completed.c_str(), stream)) {
    // The C library has closed the stream: a standard one must not stay
    // closed, whoever redirected it.
    if (k >= 0) {
      RestoreStandard(vekcontext, data, k, true);
    } else {
      RemoveOpenFile(data, stream);
    }
    return 0;
  }
  Attach(vekcontext, stream, name);
  if (k >= 0) {
    StandardStream& s = data->standard[k];
    s.redirection = name;
    s.redirected = true;
    s.own = true;
  }
  PrepareTextAppend(stream, completed);
  return handle;
}

int CloseStream(Context* vekcontext, std::FILE* stream) {
  StdioData* data = static_cast<StdioData*>(VekLibData(vekcontext));
  const int k = StandardIndex(stream);
  if (k >= 0) {
    RestoreStandard(vekcontext, data, k, false);
    return 0;
  }
  Detach(vekcontext, stream);
  // Out of the list first: the pointer means nothing once it is closed.
  RemoveOpenFile(data, stream);
  return fclose(stream);
}
