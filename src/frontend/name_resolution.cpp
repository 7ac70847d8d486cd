// Turning the name tokens of a function body into locals, parameters,
// environment variables and globals.
#include "frontend/name_resolution.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/context.h"
#include "base/text.h"
#include "frontend/function_record.h"
#include "frontend/token.h"
#include "values/environment_object.h"
#include "values/name_index.h"
#include "values/var.h"

namespace {

// Looks the name up before creating it, so repeated uses of one name share a single Var. Null here
// means the context has no environment table, which ResolveNames turns into a failure.
Var* DefaultEnvironmentVariable(Context* context, const char* name) {
  if (!context->environment || !context->environment->table) return nullptr;
  VarTable* table = context->environment->table;
  if (Var* var = FindVar(table, name)) return var;
  return CreateVar(table, name);
}

EnvironmentVariableHook g_environmentHook = DefaultEnvironmentVariable;

// Moves the parameter names off the head of the list, last one first, and
// removes the tokens from the call "(" up to the body's "{".
void TakeParameters(FunctionRecord* function, std::vector<char*>* names) {
  // The walk starts at the body's "{" and goes back. On a rerun after an error the call tokens are
  // already gone, so no ")" is found and the earlier parameterCount stays as it was.
  Token* close = function->code->prev;
  while (close && close->code != kTokCallClose) close = close->prev;
  if (!close || !close->link) return;
  Token* open = close->link;
  for (Token* t = close->prev; t && t != open; t = t->prev) {
    if (t->code != kTokName) continue;
    names->push_back(reinterpret_cast<char*>(t->data));
    // The string now belongs to the names table. Clearing the token's pointer keeps the later
    // FreeToken from touching it.
    t->data = 0;
  }
  function->parameterCount = static_cast<int32_t>(names->size());
  for (Token* t = open; t != function->code;) {
    Token* next = t->next;
    FreeToken(t);
    t = next;
  }
}

// The parameters and locals of a function in slot order, indexed once
// there are many, so that a function of thousands of names resolves them
// in linear time. A name found twice is the later one, as a walk from the
// end finds it.
class LocalNames {
 public:
  explicit LocalNames(std::vector<char*>* names) : names_(names) {}
  ~LocalNames() { index_.Clear(); }
  LocalNames(const LocalNames&) = delete;
  LocalNames& operator=(const LocalNames&) = delete;

  int32_t Find(const char* name) {
    std::vector<char*>& names = *names_;
    if (names.size() <= values::NameIndex::kBuildAfter) {
      for (size_t i = names.size(); i-- > 0;)
        if (EqualsIgnoreCase(names[i], name)) return static_cast<int32_t>(i);
      return -1;
    }
    for (; indexed_ < names.size(); indexed_++) Enter(indexed_);
    size_t length = 0;
    uint32_t hash = values::FoldedHashTerminated(name, &length);
    void* found = index_.Find(hash, [&names, name](void* item) {
      return EqualsIgnoreCase(names[Slot(item)], name);
    });
    return found ? static_cast<int32_t>(Slot(found)) : -1;
  }

 private:
  // Items are slot + 1, since null marks a free place in the index.
  static size_t Slot(void* item) {
    return reinterpret_cast<uintptr_t>(item) - 1;
  }

  void Enter(size_t slot) {
    std::vector<char*>& names = *names_;
    size_t length = 0;
    uint32_t hash = values::FoldedHashTerminated(names[slot], &length);
    const char* name = names[slot];
    index_.Replace(hash, reinterpret_cast<void*>(slot + 1),
                   [&names, name](void* item) {
                     return EqualsIgnoreCase(names[Slot(item)], name);
                   });
  }

  std::vector<char*>* names_;
  values::NameIndex index_{};
  size_t indexed_ = 0;  // names entered so far
};

Var* FindGlobal(Context* context, const char* name) {
  return context->globals ? FindVar(context->globals, name) : nullptr;
}

void MakeConstant(Token* t, Var* var) {
  t->code = kTokConstant;
  t->data = reinterpret_cast<intptr_t>(var);
}

// Parameters get negative numbers and locals count up from 0. For f(a, b) the table is [b, a]: b
// becomes -2, a becomes -1, and the first local, at index 2, becomes 0.
void MakeLocal(Token* t, int32_t entry, int32_t parameterCount) {
  t->code = kTokLocal;
  t->data = static_cast<intptr_t>(entry - parameterCount);
}

}  // namespace

void SetEnvironmentVariableHook(EnvironmentVariableHook hook) {
  g_environmentHook = hook ? hook : DefaultEnvironmentVariable;
}

Var* FindEnvironmentVariable(Context* context, const char* name) {
  return g_environmentHook(context, name);
}

bool ResolveNames(FunctionRecord* function, Context* context) {
  if (function->kind != kScriptFunction || function->resolved) return true;
  bool isGlobalCode = strcmp(function->name, kGlobalCodeName) == 0;
  // A run stopped by an error may have begun the table already.
  std::vector<char*> names;
  if (function->names) {
    names.assign(function->names, function->names + function->namesCount);
    delete[] function->names;
    function->names = nullptr;
  }
  if (!isGlobalCode) TakeParameters(function, &names);
  LocalNames locals(&names);
  bool ok = true;
  Token* end = function->code->link;
  for (Token* t = function->code; t && t != end; t = NextToken(t, context)) {
    if (t->code != kTokName) continue;
    char* name = reinterpret_cast<char*>(t->data);
    int32_t entry = isGlobalCode ? -1 : locals.Find(name);
    if (entry >= 0) {
      MakeLocal(t, entry, function->parameterCount);
      delete[] name;
      continue;
    }
    bool isEnvironment = IsEnvironmentName(name);
    Var* var = isEnvironment ? FindEnvironmentVariable(context, name)
                             : FindGlobal(context, name);
    if (!var && !isEnvironment) {
      if (!isGlobalCode) {
        names.push_back(name);  // a new local; the table keeps the name
        MakeLocal(t, static_cast<int32_t>(names.size()) - 1,
                  function->parameterCount);
        continue;
      }
      if (context->globals) var = CreateVar(context->globals, name);
    }
    if (!var) {
      ok = false;
      break;
    }
    MakeConstant(t, var);
    delete[] name;
  }
  function->namesCount = static_cast<int32_t>(names.size());
  function->names = new char*[names.size() + 1];
  std::copy(names.begin(), names.end(), function->names);
  function->resolved = ok;
  return ok;
}
