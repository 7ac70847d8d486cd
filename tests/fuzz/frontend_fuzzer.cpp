// Fuzzes the front end. An input whose first byte is even is source text:
// it is tokenized, every function is resolved, written to the code stream
// and read back, and the read code must match what was written. An odd
// first byte makes the rest a code stream to read. Everything made must be
// freed again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/standard_streams.h"
#include "frontend/code_stream.h"
#include "frontend/define_table.h"
#include "frontend/function_record.h"
#include "frontend/name_resolution.h"
#include "frontend/token.h"
#include "frontend/tokenizer.h"
#include "values/environment_object.h"
#include "values/value_pools.h"
#include "values/var.h"

namespace {

void Discard(Context*, const char*) {}

struct Scratch {
  Context context{};
  EnvironmentObject environment{};
  Scratch() {
    environment.table = NewVarTable(nullptr);
    context.environment = &environment;
    context.defines = NewDefineTable(nullptr);
    context.globals = NewVarTable(nullptr);
    DefinePredefinedNames(context.defines, true);
    DefineText(context.defines, "VEK_INT", "3");
    DefineText(context.defines, "errno", "__errno()");
  }
  ~Scratch() {
    FreeFunctionList(context.functions);
    DestroyDefineTable(context.defines);
    DestroyVarTable(context.globals);
    DestroyVarTable(environment.table);
  }
};

// The codes and links of a list, markers left out, by position.
std::vector<long> Shape(const Token* start) {
  std::vector<const Token*> tokens;
  for (const Token* t = start; t; t = t->next)
    if (!IsMarker(t)) tokens.push_back(t);
  std::vector<long> shape;
  for (const Token* t : tokens) {
    shape.push_back(t->code);
    long partner = -1;
    bool conditional = t->code == kTokQuestion || t->code == kTokCondColon;
    for (size_t i = 0; t->link && !conditional && i < tokens.size(); i++)
      if (tokens[i] == t->link) partner = static_cast<long>(i);
    shape.push_back(partner);
  }
  return shape;
}

void ReadStream(Context* context, const uint8_t* data, size_t size) {
  CodeReader r{data, data + size};
  while (r.end - r.position >= 2) {
    uint16_t mark = static_cast<uint16_t>(r.position[0] | r.position[1] << 8);
    r.position += 2;
    if (mark == kStreamFunctionStart && !ReadFunctionCode(context, &r)) break;
  }
}

void RoundTrip(const std::string& text) {
  Scratch source;
  std::string script = text;
  if (!Tokenize(&source.context, &script, false)) return;
  std::string stream;
  std::vector<std::vector<long>> shapes;
  for (FunctionListEntry* e = source.context.functions; e; e = e->next) {
    if (!WriteFunctionCode(e->function, &source.context, &stream)) {
      if (source.context.state != kStateNone) return;
      continue;  // too large for the stream's 16-bit fields
    }
    shapes.push_back(Shape(e->function->code));
  }
  Scratch bound;
  ReadStream(&bound.context, reinterpret_cast<const uint8_t*>(stream.data()),
             stream.size());
  // Same-named functions replace each other on reading, so compare the
  // records in the order of the list against their written shapes.
  size_t count = 0;
  for (FunctionListEntry* e = bound.context.functions; e; e = e->next) count++;
  if (count > shapes.size()) abort();
  for (FunctionListEntry* e = bound.context.functions; e; e = e->next) {
    std::vector<long> shape = Shape(e->function->code);
    bool found = false;
    for (const std::vector<long>& s : shapes) found = found || s == shape;
    if (!found) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    SetStandardErrorWriter(Discard);
    // Includes are searched only where the run was started.
    setenv("PATH", "", 1);
    unsetenv("VEKPATH");
    return true;
  }();
  (void)once;
  if (size == 0) return 0;
  size_t varsBefore = values::LiveVarCount();
  size_t dataBefore = values::LiveVarDataCount();
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Kernel files may block a reader forever; they are no scripts.
  if (rest.find("/proc") != std::string::npos ||
      rest.find("/sys") != std::string::npos)
    return 0;
  if (data[0] % 2 == 0) {
    RoundTrip(rest);
  } else {
    Scratch scratch;
    ReadStream(&scratch.context, data + 1, size - 1);
  }
  if (values::LiveVarCount() != varsBefore ||
      values::LiveVarDataCount() != dataBefore)
    abort();  // a value outlived its tokens and tables
  return 0;
}
