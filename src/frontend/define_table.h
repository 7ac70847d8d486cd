// The #define table: names and their replacement texts, with a parent chain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

struct Definition {
  Definition* next;      // list order, newest first
  Definition* hashNext;  // chain of one bucket
  char* name;            // own copy
  char* text;            // own copy
  size_t nameLength;
  uint32_t hash;  // of the case-folded name
};

// Lookups that fail here continue in [parent]. The buckets index the list
// so that the tokenizer's lookup of every name stays cheap with hundreds of
// library constants defined.
struct DefineTable {
  Definition* head;
  DefineTable* parent;
  Definition** buckets;
  uint32_t bucketCount;  // a power of two
  uint32_t count;
  uint32_t depth;     // parents above this table
  uint32_t children;  // tables whose parent this is
  // Deep chains (Interpret inside Interpret) remember what a lookup found
  // in the parents, and what it did not, until a parent of some table
  // gains a definition: the folded name to the definition or null.
  mutable uint32_t rememberedEpoch;
  mutable std::unordered_map<std::string, const Definition*>* remembered;
};

DefineTable* NewDefineTable(DefineTable* parent);
void DestroyDefineTable(DefineTable* table);

// The replacement text of [name] (ASCII case ignored) in [table] or its
// parents; null when it is not defined.
const char* LookupDefine(const DefineTable* table, const char* name);
const char* LookupDefineN(const DefineTable* table, const char* name,
                          size_t length);

// Adds a definition to [table], replacing one of the same name there.
void DefineText(DefineTable* table, const char* name, const char* text);
// The same with [n] written as decimal text.
void DefineInteger(DefineTable* table, const char* name, long n);

// The names a top context starts with: _WIN32_, and _NTWIN_ or _95WIN_.
void DefinePredefinedNames(DefineTable* table, bool isWindowsNT);
