// The script functions of streams and files: opening and closing, line,
// character and binary input and output, positions, flags, and the
// file-system functions.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "library/data_description.h"
#include "library/vek_library.h"
#include "platform/stream_files.h"
#include "stdlib/console_routing.h"
#include "stdlib/stdio_library.h"
#include "stdlib/streams.h"
#include "stdlib/value_source.h"
#include "values/var.h"

namespace {

// fgets reads this much without a size, gets always.
constexpr int kDefaultLineSize = 1000;
// Lines and binary reads arrive in pieces of this size, so that a large
// size asks for memory only as text actually comes.
constexpr int kInputPiece = 4096;
// fgetpos and fsetpos keep a position in this many bytes, little-endian.
constexpr int kPositionSize = 4;
constexpr int kEofFlag = 16;
constexpr int kErrorFlag = 32;

StdioData* DataOf(Context* vekcontext) {
  return static_cast<StdioData*>(VekLibData(vekcontext));
}

bool StringArgument(Context* vekcontext, uint32_t k, std::string* out) {
  Var* var = VekFuncVarCheck(vekcontext, k, VekCheckString);
  if (!var) return false;
  out->assign(TextOf(var));
  return true;
}

bool NumberArgument(Context* vekcontext, uint32_t k, int32_t* out) {
  Var* var = VekFuncVarCheck(vekcontext, k, VekCheckNumeric);
  if (!var) return false;
  *out = VekGetLong(var);
  return true;
}

// Returns [text] as a new string; a [buffer] given shares its storage.
void ReturnString(Context* vekcontext, const std::string& text, Var* buffer) {
  Var* result = NewString(text);
  if (buffer && !VekAssign(vekcontext, buffer, result)) {
    VekDestroyVar(result);
    return;
  }
  VekReturnVar(vekcontext, result, VekReturnOwned);
}

// A line of at most [size] - 1 characters, ending after a line feed, into
// [line]. False at the end of input with nothing read.
bool ReadLine(Context* vekcontext, std::FILE* stream, int32_t size,
              std::string* line) {
  line->clear();
  if (size < 1) return false;
  const size_t most = static_cast<size_t>(size) - 1;
  bool any = false;
  for (;;) {
    const size_t left = most - line->size();
    const int piece = static_cast<int>(left < kInputPiece ? left : kInputPiece);
    const size_t old = line->size();
    line->resize(old + static_cast<size_t>(piece) + 1);
    if (!ConsoleGetLine(vekcontext, line->data() + old, piece + 1, stream)) {
      line->resize(old);
      return any;
    }
    any = true;
    const size_t length = strlen(line->data() + old);
    line->resize(old + length);
    const bool ended = length < static_cast<size_t>(piece) ||
                       (length > 0 && (*line)[old + length - 1] == '\n');
    if (ended || line->size() >= most) return true;
  }
}

// Standard output and standard error are never read from the console.
bool ReadsConsole(Context* vekcontext, std::FILE* stream) {
  return stream != stdout && stream != stderr &&
         ConsoleIsAttached(vekcontext, stream);
}

// A description that is a number of raw bytes (not a type code).
bool IsByteCount(Var* description) {
  return VekIsNumeric(description) && VekDimension(description) == 0 &&
         VekGetLong(description) >= 0;
}

// fread with a byte count: the bytes read, as a new array of exactly that
// many bytes given to the destination (untouched when none came).
void ReadByteCount(Context* vekcontext, Var* destination, uint32_t count,
                   std::FILE* stream) {
  Var* bytes = VekCreateVar(kTypeByte, 1);
  // Off the stack: no routine's frame reaches a page (see CMakeLists.txt).
  std::string piece(kInputPiece, '\0');
  uint32_t n = 0;
  while (n < count) {
    const size_t want = count - n < kInputPiece ? count - n : kInputPiece;
    const size_t got = ConsoleRead(vekcontext, piece.data(), 1, want, stream);
    VekPutBytes(bytes, piece.data(), static_cast<int32_t>(n),
                static_cast<uint32_t>(got));
    n += static_cast<uint32_t>(got);
    if (got < want) break;
  }
  const bool stored = n == 0 || VekAssign(vekcontext, destination, bytes);
  VekDestroyVar(bytes);
  if (stored) VekReturnLong(vekcontext, static_cast<int32_t>(n));
}

}  // namespace

// fopen(name, mode)
void Lib_fopen(Context* vekcontext) {
  std::string name, mode;
  if (!StringArgument(vekcontext, 0, &name) ||
      !StringArgument(vekcontext, 1, &mode)) {
    return;
  }
  VekReturnLong(vekcontext, OpenStream(vekcontext, name.c_str(), mode.c_str()));
}

// freopen(name, mode, file)
void Lib_freopen(Context* vekcontext) {
  std::string name, mode;
  if (!StringArgument(vekcontext, 0, &name) ||
      !StringArgument(vekcontext, 1, &mode)) {
    return;
  }
  std::FILE* stream = StreamArgument(vekcontext, 2);
  if (!stream) return;
  const int32_t handle = VekGetLong(VekFuncVar(vekcontext, 2));
  VekReturnLong(vekcontext, ReopenStream(vekcontext, name.c_str(), mode.c_str(),
                                         stream, handle));
}

// fclose(file)
void Lib_fclose(Context* vekcontext) {
  std::FILE* stream = StreamArgument(vekcontext, 0);
  if (stream) VekReturnLong(vekcontext, CloseStream(vekcontext, stream));
}

// fflush(file), or fflush(0) for every stream
void Lib_fflush(Context* vekcontext) {
  Var* var = VekFuncVar(vekcontext, 0);
  if (!var) return;
  if (VekIsNull(var)) {
    VekReturnLong(vekcontext, fflush(nullptr));
    return;
  }
  std::FILE* stream = StreamArgument(vekcontext, 0);
  if (stream) VekReturnLong(vekcontext, fflush(stream));
}

// fgetc(file), getc(file)
void Lib_fgetc(Context* vekcontext) {
  std::FILE* stream = StreamArgument(vekcontext, 0);
  if (stream) VekReturnLong(vekcontext, ConsoleGetChar(vekcontext, stream));
}

// getchar(): standard input through the console routing, as getc(stdin).
void Lib_getchar(Context* vekcontext) {
  VekReturnLong(vekcontext, ConsoleGetChar(vekcontext, stdin));
}

// ungetc(character, file)
void Lib_ungetc(Context* vekcontext) {
  int32_t c = 0;
  if (!NumberArgument(vekcontext, 0, &c)) return;
  std::FILE* stream = StreamArgument(vekcontext, 1);
  if (stream)
    VekReturnLong(vekcontext, ConsoleUngetChar(vekcontext, c, stream));
}

// fgets(file), fgets(buffer, file), fgets(buffer, size, file)
void Lib_fgets(Context* vekcontext) {
  const uint32_t argc = VekFuncVarCount(vekcontext);
  Var* buffer = nullptr;
  if (argc >= 2 && !(buffer = VekFuncVar(vekcontext, 0))) return;
  int32_t size = kDefaultLineSize;
  if (argc == 3 && !NumberArgument(vekcontext, 1, &size)) return;
  std::FILE* stream = StreamArgument(vekcontext, argc - 1);
  if (!stream) return;
  std::string& line = DataOf(vekcontext)->line;
  if (!ReadLine(vekcontext, stream, size, &line)) {
    VekReturnLong(vekcontext, 0);
    return;
  }
  ReturnString(vekcontext, line, buffer);
}

// gets(), gets(buffer): a line of standard input without its line feed
void Lib_gets(Context* vekcontext) {
  Var* buffer = nullptr;
  if (VekFuncVarCount(vekcontext) == 1 &&
      !(buffer = VekFuncVar(vekcontext, 0))) {
    return;
  }
  std::string& line = DataOf(vekcontext)->line;
  if (!ReadLine(vekcontext, stdin, kDefaultLineSize, &line)) {
    VekReturnLong(vekcontext, 0);
    return;
  }
  const size_t end = line.find('\n');
  if (end != std::string::npos) line.resize(end);
  ReturnString(vekcontext, line, buffer);
}

// fputc(character, file), putc(character, file): 1 when written
void Lib_fputc(Context* vekcontext) {
  int32_t c = 0;
  if (!NumberArgument(vekcontext, 0, &c)) return;
  std::FILE* stream = StreamArgument(vekcontext, 1);
  if (stream)
    VekReturnLong(vekcontext, ConsoleFormat(vekcontext, stream, "%c", c));
}

// putchar(character)
void Lib_putchar(Context* vekcontext) {
  int32_t c = 0;
  if (NumberArgument(vekcontext, 0, &c)) {
    VekReturnLong(vekcontext, ConsoleFormat(vekcontext, stdout, "%c", c));
  }
}

// fputs(string, file): bytes written
void Lib_fputs(Context* vekcontext) {
  Var* s = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!s) return;
  std::FILE* stream = StreamArgument(vekcontext, 1);
  if (!stream) return;
  const std::string_view text = TextOf(s);
  VekReturnLong(vekcontext,
                static_cast<int32_t>(ConsoleWrite(vekcontext, text.data(), 1,
                                                  text.size(), stream)));
}

// puts(string): the string and a line feed
void Lib_puts(Context* vekcontext) {
  Var* s = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!s) return;
  const std::string_view text = TextOf(s);
  const size_t n =
      ConsoleWrite(vekcontext, text.data(), 1, text.size(), stdout);
  const size_t feed = ConsoleWrite(vekcontext, "\n", 1, 1, stdout);
  VekReturnLong(vekcontext, static_cast<int32_t>(n + feed));
}

// The arguments fread and fwrite share: (value, description, file).
struct RecordArguments {
  Var* value;
  Var* description;
  std::FILE* stream;
  uint32_t size;
};

// False when an argument failed (the error is raised) or the description
// has no bytes (the result 0 is set): nothing is to be transferred.
bool TakeRecordArguments(Context* vekcontext, RecordArguments* a) {
  a->value = VekFuncVar(vekcontext, 0);
  a->description = a->value ? VekFuncVar(vekcontext, 1) : nullptr;
  a->stream = a->description ? StreamArgument(vekcontext, 2) : nullptr;
  a->size = 0;
  if (!a->stream || !DescriptionSize(vekcontext, a->description, &a->size))
    return false;
  if (a->size > 0) return true;
  VekReturnLong(vekcontext, 0);
  return false;
}

// fread(destination, description, file)
void Lib_fread(Context* vekcontext) {
  RecordArguments a;
  if (!TakeRecordArguments(vekcontext, &a)) return;
  if (IsByteCount(a.description)) {
    ReadByteCount(vekcontext, a.value, a.size, a.stream);
    return;
  }
  std::string& record = DataOf(vekcontext)->record;
  record.resize(a.size);
  if (ConsoleRead(vekcontext, record.data(), 1, a.size, a.stream) < a.size) {
    VekReturnLong(vekcontext, 0);
    return;
  }
  bool bigEndian = false;
  if (!BigEndianMode(vekcontext, &bigEndian) ||
      !GetField(vekcontext, a.value, record.data(), a.description, bigEndian)) {
    return;
  }
  VekReturnLong(vekcontext, 1);
}

// fwrite(source, description, file)
void Lib_fwrite(Context* vekcontext) {
  RecordArguments a;
  if (!TakeRecordArguments(vekcontext, &a)) return;
  std::string& record = DataOf(vekcontext)->record;
  record.assign(a.size, '\0');
  bool bigEndian = false;
  if (!BigEndianMode(vekcontext, &bigEndian) ||
      !PutField(vekcontext, record.data(), a.size, a.description, a.value,
                bigEndian)) {
    return;
  }
  const size_t written =
      ConsoleWrite(vekcontext, record.data(), 1, a.size, a.stream);
  if (IsByteCount(a.description)) {
    VekReturnLong(vekcontext, static_cast<int32_t>(written));
  } else {
    VekReturnLong(vekcontext, written == a.size ? 1 : 0);
  }
}

// fseek(file, offset [, origin])
void Lib_fseek(Context* vekcontext) {
  std::FILE* stream = StreamArgument(vekcontext, 0);
  int32_t offset = 0;
  int32_t origin = SEEK_SET;
  if (!stream || !NumberArgument(vekcontext, 1, &offset)) return;
  if (VekFuncVarCount(vekcontext) == 3 &&
      !NumberArgument(vekcontext, 2, &origin)) {
    return;
  }
  // Not every C library takes an unknown origin gracefully.
  if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) {
    VekReturnLong(vekcontext, -1);
    return;
  }
  if (ReadsConsole(vekcontext, stream)) ConsoleClearEnd();
  VekReturnLong(vekcontext, fseek(stream, offset, origin));
}

// ftell(file)
void Lib_ftell(Context* vekcontext) {
  std::FILE* stream = StreamArgument(vekcontext, 0);
  if (stream) VekReturnLong(vekcontext, static_cast<int32_t>(ftell(stream)));
}

// fgetpos(file, position): the position in four bytes
void Lib_fgetpos(Context* vekcontext) {
  std::FILE* stream = StreamArgument(vekcontext, 0);
  Var* position = stream ? VekFuncVar(vekcontext, 1) : nullptr;
  if (!position || !VekSetType(vekcontext, position, kTypeByte, 1)) return;
  const long where = ftell(stream);
  if (where < 0) {
    VekReturnLong(vekcontext, 1);
    return;
  }
  uint8_t bytes[kPositionSize];
  for (int i = 0; i < kPositionSize; ++i) {
    bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(where) >> (8 * i));
  }
  VekPutBytes(position, bytes, 0, kPositionSize);
  VekReturnLong(vekcontext, 0);
}

// fsetpos(file, position)
void Lib_fsetpos(Context* vekcontext) {
  std::FILE* stream = StreamArgument(vekcontext, 0);
  Var* position = stream ? VekFuncVar(vekcontext, 1) : nullptr;
  if (!position) return;
  int32_t min = 0;
  if (VekDataType(position) != kTypeByte || VekDimension(position) != 1 ||
      VekGetSpan(position, &min) < kPositionSize - 1) {
    VekLibErrorPrintf(vekcontext, MessageText(kMsgInvalidFpos));
    return;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(VekArrayPtr(position));
  uint32_t where = 0;
  for (int i = kPositionSize - 1; i >= 0; --i) where = (where << 8) | bytes[i];
  if (ReadsConsole(vekcontext, stream)) ConsoleClearEnd();
  VekReturnLong(vekcontext,
                fseek(stream, static_cast<int32_t>(where), SEEK_SET));
}

// rewind(file)
void Lib_rewind(Context* vekcontext) {
  std::FILE* stream = StreamArgument(vekcontext, 0);
  if (!stream) return;
  if (ReadsConsole(vekcontext, stream)) ConsoleClearEnd();
  rewind(stream);
}

// clearerr(file)
void Lib_clearerr(Context* vekcontext) {
  std::FILE* stream = StreamArgument(vekcontext, 0);
  if (!stream) return;
  if (ReadsConsole(vekcontext, stream)) ConsoleClearEnd();
  clearerr(stream);
}

// feof(file): 16 at the end. A console stream reports the end of typed
// input, which a loop on feof would otherwise never see.
void Lib_feof(Context* vekcontext) {
  std::FILE* stream = StreamArgument(vekcontext, 0);
  if (!stream) return;
  const bool atEnd =
      ReadsConsole(vekcontext, stream) ? ConsoleAtEnd() : feof(stream) != 0;
  VekReturnLong(vekcontext, atEnd ? kEofFlag : 0);
}

// ferror(file): 32 after an error
void Lib_ferror(Context* vekcontext) {
  std::FILE* stream = StreamArgument(vekcontext, 0);
  if (stream) VekReturnLong(vekcontext, ferror(stream) ? kErrorFlag : 0);
}

// perror([prefix]): the text the C library's perror makes, written to
// standard error through the console routing, so that at the console it
// is shown like the interpreter's messages.
void Lib_perror(Context* vekcontext) {
  const int error = errno;
  std::string text;
  if (VekFuncVarCount(vekcontext) == 1) {
    Var* prefix = VekFuncVar(vekcontext, 0);
    if (!prefix) return;
    if (!VekIsNull(prefix)) {
      if (!VekSetType(vekcontext, prefix, kTypeByte, 1)) return;
      VekMarkString(prefix);
      const std::string_view s = TextOf(prefix);
      if (!s.empty()) text.assign(s).append(": ");
    }
  }
  text += strerror(error);
  // A message box has no use for the line end.
  if (!ConsoleIsAttached(vekcontext, stderr)) text += '\n';
  ConsoleWrite(vekcontext, text.data(), 1, text.size(), stderr);
}

// remove(name)
void Lib_remove(Context* vekcontext) {
  std::string name;
  if (StringArgument(vekcontext, 0, &name)) {
    VekReturnLong(vekcontext, remove(name.c_str()));
  }
}

// rename(old, new)
void Lib_rename(Context* vekcontext) {
  std::string from, to;
  if (StringArgument(vekcontext, 0, &from) &&
      StringArgument(vekcontext, 1, &to)) {
    VekReturnLong(vekcontext, rename(from.c_str(), to.c_str()));
  }
}

// tmpnam([buffer])
void Lib_tmpnam(Context* vekcontext) {
  Var* buffer = nullptr;
  if (VekFuncVarCount(vekcontext) == 1) {
    if (!(buffer = VekFuncVar(vekcontext, 0))) return;
    if (VekIsNull(buffer)) buffer = nullptr;
  }
  ReturnString(vekcontext, platform::TemporaryFileName(), buffer);
}

// tmpfile(): the C library's temporary file, in the open-file list
void Lib_tmpfile(Context* vekcontext) {
  std::FILE* stream = tmpfile();
  VekReturnLong(vekcontext, stream ? AdoptStream(vekcontext, stream) : 0);
}
