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
// Both pools serve the whole program. Tables and entries come from them, and DestroyVarTable hands
// them back.
Pool<VarTable> gTablePool;
Pool<VarEntry> gEntryPool;

// Chains at least this deep remember what they found in the parents.
constexpr uint32_t kRememberAtDepth = 4;
// Moves on whenever a table that is some table's parent gains an entry,
// which could hide what a table above it remembers.
uint32_t gParentsEpoch = 1;

// Puts [entry] at the end of [table] and into its index.
void Link(VarTable* table, VarEntry* entry) {
  entry->next = nullptr;
  *table->tail = entry;
  table->tail = &entry->next;
  ++table->count;
  if (table->children) ++gParentsEpoch;
  if (table->index.Built()) {
    table->index.Add(FoldedHash(entry->name, entry->nameLength), entry);
  } else if (table->count > NameIndex::kBuildAfter) {
    for (VarEntry* e = table->head; e; e = e->next) {
      table->index.Add(FoldedHash(e->name, e->nameLength), e);
    }
  }
}

VarEntry* AppendEntry(VarTable* table, const char* name, size_t length,
                      Var* var, bool alias) {
  VarEntry* entry = gEntryPool.Allocate();
  entry->name =
      CopyName(name, length, entry->smallName, sizeof entry->smallName);
  entry->nameLength = static_cast<uint32_t>(length);
  entry->var = var;
  entry->alias = alias;
  Link(table, entry);
  return entry;
}
}  // namespace

VarTable* NewVarTable(VarTable* parent) {
  VarTable* table = gTablePool.Allocate();
  table->tail = &table->head;
  table->parent = parent;
  if (parent) {
    table->depth = parent->depth + 1;
    ++parent->children;
  }
  return table;
}

namespace {

// The entry for the name in [table] itself, or null.
VarEntry* OwnEntry(const VarTable* table, const char* name, size_t length,
                   uint32_t hash) {
  if (table->index.Built()) {
    return static_cast<VarEntry*>(
        table->index.Find(hash, [name, length](void* item) {
          auto* entry = static_cast<VarEntry*>(item);
          return NamesEqual(entry->name, entry->nameLength, name, length);
        }));
  }
  for (VarEntry* entry = table->head; entry; entry = entry->next) {
    if (NamesEqual(entry->name, entry->nameLength, name, length)) {
      return entry;
    }
  }
  return nullptr;
}

// What [table] remembers finding for the name in its parents, or null.
VarEntry* Remembered(VarTable* table, const char* name, size_t length,
                     uint32_t hash) {
  if (table->foundEpoch != gParentsEpoch) {
    table->found.Clear();
    table->foundEpoch = gParentsEpoch;
    return nullptr;
  }
  if (!table->found.Built()) return nullptr;
  return static_cast<VarEntry*>(
      table->found.Find(hash, [name, length](void* item) {
        auto* entry = static_cast<VarEntry*>(item);
        return NamesEqual(entry->name, entry->nameLength, name, length);
      }));
}

}  // namespace

Var* FindVarN(VarTable* table, const char* name, size_t length) {
  uint32_t hash = FoldedHash(name, length);
  VarTable* remembering = nullptr;
  for (; table; table = table->parent) {
    VarEntry* entry = OwnEntry(table, name, length, hash);
    if (!entry && table->depth >= kRememberAtDepth) {
      entry = Remembered(table, name, length, hash);
      if (entry) {
        if (remembering) remembering->found.Add(hash, entry);
        return entry->var;
      }
      // The first deep table met learns the answer, so that the next
      // lookup from a table above stops here.
      if (!remembering) remembering = table;
    }
    if (entry) {
      if (remembering && remembering != table) {
        remembering->found.Add(hash, entry);
      }
      return entry->var;
    }
  }
  return nullptr;
}

Var* FindVar(VarTable* table, const char* name) {
  return FindVarN(table, name, std::strlen(name));
}

// No check is made for an existing name. A second entry with the same name stays hidden behind the
// first in FindVarN.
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

// Looks only in this table, not its parents, and matches aliases too. The text belongs to the
// entry, so it must not be used after DestroyVarTable.
const char* NameOfVar(VarTable* table, const Var* var) {
  for (VarEntry* entry = table->head; entry; entry = entry->next) {
    if (entry->var == var) return entry->name;
  }
  return nullptr;
}

// The table does not own an aliased variable, so the variable must outlive its use through this
// table.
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
  table->index.Clear();
  table->found.Clear();
  if (table->parent) --table->parent->children;
  gTablePool.Free(table);
}

void MoveOwnedEntries(VarTable* from, VarTable* to) {
  VarEntry** link = &from->head;
  while (VarEntry* entry = *link) {
    if (entry->alias) {
      link = &entry->next;
      continue;
    }
    *link = entry->next;
    Link(to, entry);
  }
  from->tail = link;
  // The index of [from] would still name the entries that left.
  from->index.Clear();
  from->count = 0;
  for (VarEntry* e = from->head; e; e = e->next) ++from->count;
}

// Only ASCII small letters rule a name out: "PATH" and "A_1" pass, "Path" does not, and an empty
// name passes.
bool IsEnvironmentName(const char* name) {
  for (; *name; ++name) {
    if (*name >= 'a' && *name <= 'z') return false;
  }
  return true;
}

VarTable* TableForName(Context* context, const char* name) {
  if (IsEnvironmentName(name)) {
    // Null tells the caller that the name belongs to an environment that does not exist yet.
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
