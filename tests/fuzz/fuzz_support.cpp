// The fuzz targets' shared setup.
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "base/context.h"
#include "base/run_flags.h"
#include "base/standard_streams.h"
#include "driver/program_context.h"
#include "engine/library_records.h"
#include "library/library_interface.h"
#include "platform/posix/posix_stack.h"
#include "values/value_pools.h"

namespace fuzz {
namespace {

void Discard(Context*, const char*) {}

// A fenced function: an error, as a function that refuses would give.
void Refuse(Context* vekcontext) { VekRaiseError(vekcontext); }

// Raw memory, DLL calls, processes, and files by name: a mutated script
// would write anywhere, run anything or wait for ever. Temporary files
// (tmpfile) stay for the stream functions.
const LibraryFunction kFence[] = {
    {"peek", Refuse, 0, -1},      {"poke", Refuse, 0, -1},
    {"pointer", Refuse, 0, -1},   {"DynamicLink", Refuse, 0, -1},
    {"system", Refuse, 0, -1},    {"spawn", Refuse, 0, -1},
    {"suspend", Refuse, 0, -1},   {"remove", Refuse, 0, -1},
    {"rename", Refuse, 0, -1},    {"fopen", Refuse, 0, -1},
    {"freopen", Refuse, 0, -1},   {"putenv", Refuse, 0, -1},
    {"Directory", Refuse, 0, -1}, {nullptr, nullptr, 0, 0},
};

}  // namespace

void QuietProcess() {
  static bool once = [] {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    close(null);
    SetStandardErrorWriter(Discard);
    setenv("PATH", "", 1);
    unsetenv("VEKPATH");
    unsetenv("TAVRO_ESET");
    // Deep recursion in a script must meet the interpreter's stack check,
    // which knows no bounds until they are recorded.
    posix::RecordStackBounds();
    return true;
  }();
  (void)once;
}

namespace {

// Whether [name] is one of the fenced functions.
bool Fenced(const char* name) {
  for (const LibraryFunction* row = kFence; row->name; ++row)
    if (strcmp(row->name, name) == 0) return true;
  return false;
}

// The built-in tables without the fenced functions. A program's own
// context registers its libraries again in reverse order, so a fence that
// only came first in the list would lose there: the names must be unique.
const LibraryFunction* WithoutFenced(const LibraryFunction* functions) {
  static std::map<const LibraryFunction*, std::vector<LibraryFunction>> kept;
  auto [entry, added] = kept.try_emplace(functions);
  if (added) {
    for (const LibraryFunction* row = functions; row->name; ++row)
      if (!Fenced(row->name)) entry->second.push_back(*row);
    entry->second.push_back({nullptr, nullptr, 0, 0});
  }
  return entry->second.data();
}

}  // namespace

Context* NewFencedContext() {
  Context* top = NewProgramContext(nullptr);
  for (LibraryRecord* r = top->libraries; r; r = r->next)
    r->functions = WithoutFenced(r->functions);
  VekAddLibrary(top, kFence, nullptr, nullptr);
  return top;
}

void DestroyFencedContext(Context* top) { DestroyProgramContext(top); }

void RunFenced(const std::string& text, const ProgramHooks& hooks) {
  Context* top = NewFencedContext();
  g_statementBudget = kStatementBudget;
  int result = 0;
  RunProgram(top, PrepareSource(text.c_str(), kRunText, false), true, kRunText,
             nullptr, hooks, &result);
  DestroyFencedContext(top);
  g_statementBudget = INT64_MAX;
  g_breakFlag = false;
  g_quitFlag = false;
}

LeakCheck::LeakCheck()
    : vars_(values::LiveVarCount()),
      data_(values::LiveVarDataCount()),
      members_(values::LiveMemberCount()) {}

LeakCheck::~LeakCheck() {
  if (values::LiveVarCount() != vars_ || values::LiveVarDataCount() != data_ ||
      values::LiveMemberCount() != members_)
    abort();  // a value outlived its run
}

void SplitInput(const uint8_t* data, size_t size, std::string* pieces,
                size_t count) {
  size_t k = 0;
  for (size_t i = 0; i < size; i++) {
    if (data[i] == 0xFF && k + 1 < count) {
      k++;
      continue;
    }
    pieces[k] += static_cast<char>(data[i]);
  }
}

}  // namespace fuzz
