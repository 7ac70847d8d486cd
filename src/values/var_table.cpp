// Tables of named variables: entries in creation order, a parent chain,
// aliases, lookup without case, and the choice of table by name.
#include <cstring>

#include "base/context.h"
#include "values/environment_object.h"
#include "values/names.h"
#include "values/pool.h"
#include "values/var.h"

using namespace values;

namespace {
Pool<VarTable> gTablePool;
Pool<VarEntry> gEntryPool;

VarEntry* AppendEntry(VarTable* table, const char* name, size_t length,
                      Var* var, bool alias) {
  VarEntry* entry = gEntryPool.Allocate();
  entry->name =
      CopyName(name, length, entry->smallName, sizeof entry->smallName);
  entry->nameLength = static_cast<uint32_t>(length);
  entry->var = var;
  entry->alias = alias;
  *table->tail = entry;
  table->tail = &entry->next;
  return entry;
}
}  // namespace

VarTable* NewVarTable(VarTable* parent) {
  VarTable* table = gTablePool.Allocate();
  table->tail = &table->head;
  table->parent = parent;
  return table;
}

Var* FindVarN(VarTable* table, const char* name, size_t length) {
  for (; table; table = table->parent) {
    for (VarEntry* entry = table->head; entry; entry = entry->next) {
      if (NamesEqual(entry->name, entry->nameLength, name, length)) {
        return entry->var;
      }
    }
  }
  return nullptr;
}

Var* FindVar(VarTable* table, const char* name) {
  return FindVarN(table, name, std::strlen(name));
}

Var* CreateVarN(VarTable* table, const char* name, size_t length) {
  Var* var = NewVar();
  InitVar(var, kTypeUnknown, 0);
  var->flags = 1;
  AppendEntry(table, name, length, var, false);
  return var;
}

Var* CreateVar(VarTable* table, const char* name) {
  return CreateVarN(table, name, std::strlen(name));
}

const char* NameOfVar(VarTable* table, const Var* var) {
  for (VarEntry* entry = table->head; entry; entry = entry->next) {
    if (entry->var == var) return entry->name;
  }
  return nullptr;
}

Var* AddAlias(VarTable* table, const char* name, Var* var) {
  AppendEntry(table, name, std::strlen(name), var, true);
  return var;
}

void DestroyVarTable(VarTable* table) {
  if (!table) return;
  VarEntry* entry = table->head;
  while (entry) {
    VarEntry* next = entry->next;
    if (!entry->alias) ReleaseVar(entry->var);
    FreeName(entry->name, entry->smallName);
    gEntryPool.Free(entry);
    entry = next;
  }
  gTablePool.Free(table);
}

bool IsEnvironmentName(const char* name) {
  for (; *name; ++name) {
    if (*name >= 'a' && *name <= 'z') return false;
  }
  return true;
}

VarTable* TableForName(Context* context, const char* name) {
  if (IsEnvironmentName(name)) {
    return context->environment ? context->environment->table : nullptr;
  }
  return context->globals;
}

Var* FindVarForName(Context* context, const char* name) {
  VarTable* table = TableForName(context, name);
  return table ? FindVar(table, name) : nullptr;
}

Var* CreateVarForName(Context* context, const char* name) {
  VarTable* table = TableForName(context, name);
  // Before an environment exists its names go with the globals.
  if (!table) table = context->globals;
  return table ? CreateVar(table, name) : nullptr;
}
