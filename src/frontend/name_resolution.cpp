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
#include "values/var.h"

namespace {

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
  Token* close = function->code->prev;
  while (close && close->code != kTokCallClose) close = close->prev;
  if (!close || !close->link) return;
  Token* open = close->link;
  for (Token* t = close->prev; t && t != open; t = t->prev) {
    if (t->code != kTokName) continue;
    names->push_back(reinterpret_cast<char*>(t->data));
    t->data = 0;
  }
  function->parameterCount = static_cast<int32_t>(names->size());
  for (Token* t = open; t != function->code;) {
    Token* next = t->next;
    FreeToken(t);
    t = next;
  }
}

int32_t FindName(const std::vector<char*>& names, const char* name) {
  for (size_t i = names.size(); i-- > 0;)
    if (EqualsIgnoreCase(names[i], name)) return static_cast<int32_t>(i);
  return -1;
}

Var* FindGlobal(Context* context, const char* name) {
  return context->globals ? FindVar(context->globals, name) : nullptr;
}

void MakeConstant(Token* t, Var* var) {
  t->code = kTokConstant;
  t->data = reinterpret_cast<intptr_t>(var);
}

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
  bool ok = true;
  Token* end = function->code->link;
  for (Token* t = function->code; t && t != end; t = NextToken(t, context)) {
    if (t->code != kTokName) continue;
    char* name = reinterpret_cast<char*>(t->data);
    int32_t entry = isGlobalCode ? -1 : FindName(names, name);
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
