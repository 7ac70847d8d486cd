// Stand-alone executables. The program carries a record in its initialised
// data; a bound copy has the record patched with the place of the code
// appended to it, and that code is read back when the copy starts.
#include "driver/bind.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/context.h"
#include "base/errors.h"
#include "base/messages.h"
#include "driver/startup.h"
#include "engine/program_run.h"
#include "frontend/code_stream.h"
#include "frontend/function_record.h"
#include "platform/executable_file.h"
#include "values/var.h"

namespace {

// The record as the image holds it: four lead bytes that nothing reads,
// then the code offset and length (little-endian) and the tag. The last
// three are what the copy is searched for.
struct BindRecord {
  uint8_t lead[4];
  uint8_t codeOffset[4];
  uint8_t codeLength[4];
  char tag[10];
};
constexpr size_t kRecordSize = 18;
static_assert(sizeof(BindRecord) == 4 + kRecordSize, "no padding");

// Volatile and used: the compiler may neither fold the zeros into the code
// that reads them nor leave the bytes out, and a bound copy patches them.
[[gnu::used]] volatile BindRecord g_bindRecord = {
    {1, 1, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, "BindStats"};

// The own file is copied in blocks that overlap, so that a record lying
// across two blocks is still seen whole in one of them.
constexpr size_t kCopyBlock = 1000;
constexpr size_t kCopyOverlap = 36;
static_assert(kCopyOverlap >= kRecordSize, "a record fits the overlap");

uint32_t ReadLe32(const volatile uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 |
         uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

void PutLe32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; i++) bytes[i] = static_cast<uint8_t>(value >> 8 * i);
}

// The running program's record, offset, length and tag, as in memory.
void RunningRecord(uint8_t* out) {
  for (size_t i = 0; i < 4; i++) out[i] = g_bindRecord.codeOffset[i];
  for (size_t i = 0; i < 4; i++) out[4 + i] = g_bindRecord.codeLength[i];
  for (size_t i = 0; i < sizeof g_bindRecord.tag; i++)
    out[8 + i] = static_cast<uint8_t>(g_bindRecord.tag[i]);
}

// The target being written; a failure takes the incomplete file away, so
// that no broken program is left under the name, and ends the process.
class Target {
 public:
  explicit Target(std::FILE* file) : file_(file) {}

  [[noreturn]] void Fail(int index, const std::string& name) {
    if (file_) std::fclose(file_);
    std::remove(Startup().bindTarget.c_str());
    ShowFatalError(index, name.c_str());
  }
  void Write(const void* bytes, size_t n) {
    if (std::fwrite(bytes, 1, n, file_) != n)
      Fail(kMsgCannotWriteBoundFile, Name());
  }
  void Seek(long position) {
    if (std::fseek(file_, position, SEEK_SET) != 0)
      Fail(kMsgCannotWriteBoundFile, Name());
  }
  // Closing writes what is still buffered, so it can fail as a write.
  void Close() {
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) Fail(kMsgCannotWriteBoundFile, Name());
  }

 private:
  static const std::string& Name() { return Startup().bindTarget; }
  std::FILE* file_;
};

struct CopyResult {
  uint32_t size;
  long record;  // file position of the last match, -1 when none
};

// Copies the program file into [target] and finds the record in it.
CopyResult CopyProgram(Target& target, const std::string& programPath) {
  std::FILE* program = std::fopen(programPath.c_str(), "rb");
  if (!program) target.Fail(kMsgCannotReadFile, programPath);
  uint8_t record[kRecordSize];
  RunningRecord(record);
  uint8_t block[kCopyBlock];
  size_t kept = 0;  // bytes the block shares with the one before it
  CopyResult copy{0, -1};
  while (true) {
    size_t n = kept + std::fread(block + kept, 1, kCopyBlock - kept, program);
    for (size_t p = 0; p + kRecordSize <= n; p++)
      if (std::memcmp(block + p, record, kRecordSize) == 0)
        copy.record = static_cast<long>(copy.size + p);
    target.Write(block + kept, n - kept);
    if (n < kCopyBlock) {
      copy.size += static_cast<uint32_t>(n);
      break;
    }
    std::memmove(block, block + n - kCopyOverlap, kCopyOverlap);
    kept = kCopyOverlap;
    copy.size += static_cast<uint32_t>(n - kCopyOverlap);
  }
  // A read that failed midway would leave a copy cut short.
  bool readFailed = std::ferror(program) != 0;
  std::fclose(program);
  if (readFailed) target.Fail(kMsgCannotReadFile, programPath);
  if (copy.record < 0) target.Fail(kMsgErrorInSource, programPath);
  return copy;
}

// The stream of every script function of the list, from its head (the
// newest record, the global code). Made before the target is, so that a
// script whose names cannot be resolved leaves no file.
bool BuildStream(Context* context, std::string* stream) {
  for (FunctionListEntry* e = context->functions; e; e = e->next) {
    if (e->function->kind != kScriptFunction) continue;
    if (WriteFunctionCode(e->function, context, stream)) continue;
    if (context->state == kStateError) return false;
    // Too big for the stream's 16-bit fields: it cannot be written.
    ShowFatalError(kMsgCannotWriteBoundFile, Startup().bindTarget.c_str());
  }
  return true;
}

[[noreturn]] void FailLoad(int index, const std::string& programPath) {
  ShowFatalError(index, programPath.c_str());
}

// [length] bytes at [offset] of [file]; false when the file ends sooner.
bool ReadStored(std::FILE* file, uint32_t offset, uint32_t length,
                std::string* code) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  long size = std::ftell(file);
  if (size < 0 || offset > static_cast<unsigned long>(size) ||
      length > static_cast<unsigned long>(size) - offset)
    return false;
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
  code->resize(length);
  return std::fread(code->data(), 1, length, file) == length;
}

}  // namespace

bool IsBound() { return ReadLe32(g_bindRecord.codeOffset) != 0; }

bool WriteBoundExecutable(Context* context) {
  const std::string& name = Startup().bindTarget;
  std::string programPath = ProgramPath();
  if (std::FILE* existing = std::fopen(name.c_str(), "rb")) {
    std::fclose(existing);
    ShowFatalError(kMsgBoundFileExists, name.c_str());
  }
  // A run makes _argc and _argv before any name is resolved; binding
  // resolves every name now, so they must be there for code to find them.
  for (const char* made : {"_argc", "_argv"})
    if (!FindVar(context->globals, made)) CreateVar(context->globals, made);
  std::string stream;
  if (!BuildStream(context, &stream)) return false;
  bool existed = false;
  std::FILE* file = platform::CreateNewExecutable(
      name.c_str(), programPath.c_str(), &existed);
  if (!file)
    ShowFatalError(existed ? kMsgBoundFileExists : kMsgCannotWriteFile,
                   name.c_str());
  Target target(file);
  CopyResult copy = CopyProgram(target, programPath);
  target.Write(stream.data(), stream.size());
  uint8_t place[8];
  PutLe32(place, copy.size);
  PutLe32(place + 4, static_cast<uint32_t>(stream.size()));
  target.Seek(copy.record);
  target.Write(place, sizeof place);
  target.Close();
  return true;
}

bool ReadBoundCode(Context* context, const uint8_t* code, size_t size) {
  CodeReader reader{code, code + size};
  bool globalCode = false;
  while (reader.end - reader.position >= 2) {
    uint16_t word = reader.position[0] | reader.position[1] << 8;
    reader.position += 2;
    if (word != kStreamFunctionStart) continue;
    FunctionRecord* function = ReadFunctionCode(context, &reader);
    if (!function) return false;
    if (std::strcmp(function->name, kGlobalCodeName) == 0) globalCode = true;
  }
  return globalCode;
}

bool LoadBoundCode(Context* context, std::string* programPath) {
  std::string path = ProgramPath();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) FailLoad(kMsgCannotReadFile, path);
  std::string code;
  bool whole = ReadStored(file, ReadLe32(g_bindRecord.codeOffset),
                          ReadLe32(g_bindRecord.codeLength), &code);
  std::fclose(file);
  // A file cut short or a damaged stream ends here rather than in the run.
  if (!whole) FailLoad(kMsgErrorInSource, path);
  if (!ReadBoundCode(context, reinterpret_cast<const uint8_t*>(code.data()),
                     code.size()))
    FailLoad(kMsgErrorInSource, path);
  *programPath = path;
  return true;
}

bool RunBoundProgram(Context* top, const std::string& commandLine,
                     int* result) {
  ProgramHooks hooks;
  hooks.load = LoadBoundCode;
  hooks.boundCode = true;
  return RunProgram(top, PrepareSource(commandLine.c_str(), kRunFile, true),
                    true, kRunFile, nullptr, hooks, result);
}

bool BindProgram(Context* top, const std::string& commandLine, int mode,
                 int* result) {
  ProgramHooks hooks;
  hooks.takeCode = WriteBoundExecutable;
  return RunProgram(top, PrepareSource(commandLine.c_str(), mode, false), true,
                    mode, nullptr, hooks, result);
}
