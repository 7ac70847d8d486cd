// Prints the program's own tables, one tab-separated line per entry, for
// the reference's generator and its test: every built-in function by
// library with its argument counts, every constant a library defines, and
// every message. Each library is registered alone into a fresh context to
// learn what it brings; anything the full registration adds beyond those is
// listed under the library name "?", so a library missing here shows.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/messages.h"
#include "driver/program_context.h"
#include "engine/library_records.h"
#include "frontend/define_table.h"
#include "library/core_library.h"
#include "stdlib/console_keys.h"
#include "stdlib/standard_libraries.h"
#include "stdlib/stdio_library.h"
#include "values/environment_object.h"
#include "values/var.h"
#include "winlib/dynamic_link.h"
#include "winlib/ole_automation.h"
#include "winlib/window_library.h"

namespace {

struct NamedLibrary {
  const char* name;
  void (*registerLibrary)(Context*);
};

// The libraries in the order of their registration.
const NamedLibrary kLibraries[] = {
    {"core", RegisterCoreLibrary},
    {"console keys", RegisterConsoleKeysLibrary},
    {"ctype", RegisterCharacterClassLibrary},
    {"math", RegisterMathLibrary},
    {"diagnostics", RegisterDiagnosticsLibrary},
    {"dynamic link", RegisterDynamicLinkLibrary},
    {"stdarg", RegisterVariableArgumentsLibrary},
    {"stdio", RegisterStdioLibrary},
    {"stdlib", RegisterUtilitiesLibrary},
    {"string", RegisterStringsLibrary},
    {"time", RegisterTimeLibrary},
    {"windows", RegisterWindowLibrary},
    {"OLE automation", RegisterOleAutomationLibrary},
};

// A top context as the program makes one, with nothing registered yet.
struct TopContext {
  Context context{};
  EnvironmentObject environment{};
  TopContext() {
    context.owns = kOwnsAll;
    context.defines = NewDefineTable(nullptr);
    context.globals = NewVarTable(nullptr);
    environment.table = NewVarTable(nullptr);
    context.environment = &environment;
  }
};

// The text with C escapes, so that one entry stays on one line.
std::string Escaped(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    switch (*p) {
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += *p;
    }
  }
  return out;
}

// Prints what [context] holds and [seen] does not, under [library]; adds
// it to [seen]. Lists are newest first: printed oldest first.
void PrintNew(const Context& context, const char* library,
              std::set<std::string>* seen) {
  std::vector<const LibraryRecord*> records;
  for (const LibraryRecord* r = context.libraries; r; r = r->next) {
    records.insert(records.begin(), r);
  }
  for (const LibraryRecord* r : records) {
    for (const LibraryFunction* f = r->functions; f->name; ++f) {
      if (!seen->insert("f:" + std::string(f->name)).second) continue;
      std::printf("function\t%s\t%s\t%d\t%d\n", library, f->name, f->minArgs,
                  f->maxArgs);
    }
  }
  std::vector<const Definition*> definitions;
  for (const Definition* d = context.defines->head; d; d = d->next) {
    definitions.insert(definitions.begin(), d);
  }
  for (const Definition* d : definitions) {
    if (!seen->insert("c:" + std::string(d->name)).second) continue;
    std::printf("constant\t%s\t%s\t%s\n", library, d->name,
                Escaped(d->text).c_str());
  }
}

}  // namespace

int main() {
  std::set<std::string> seen;
  for (const NamedLibrary& library : kLibraries) {
    TopContext top;
    library.registerLibrary(&top.context);
    PrintNew(top.context, library.name, &seen);
  }
  TopContext all;
  RegisterBuiltinLibraries(&all.context);
  PrintNew(all.context, "?", &seen);
  for (int i = 0; i < kMessageCount; ++i) {
    std::printf("message\t%d\t%s\n", i, Escaped(MessageText(i)).c_str());
  }
  return 0;
}
