// The #define table.
#include "frontend/define_table.h"

#include <cstdio>
#include <cstring>

#include "base/char_class.h"
#include "frontend/token.h"

namespace {

// Stores each definition in two structures at once: a list that owns the records and serves
// freeing and rehashing, and hash chains that serve lookup. Names are hashed and compared with
// ASCII letters folded. A lookup goes from a table to its parents and stops at the first hit, so
// an inner definition hides an outer one, while additions touch only the table given. The bucket
// count starts here and doubles, which keeps it a power of two.
constexpr uint32_t kInitialBuckets = 64;

// Chains at least this deep remember their lookups in the parents.
constexpr uint32_t kRememberAtDepth = 4;
// Moves on whenever a table that is some table's parent gains a definition.
uint32_t gParentsEpoch = 1;

bool SameName(const Definition* d, const char* name, size_t length) {
  if (d->nameLength != length) return false;
  for (size_t i = 0; i < length; i++)
    if (FoldLetter(d->name[i]) != FoldLetter(name[i])) return false;
  return true;
}

Definition* FindHere(const DefineTable* table, const char* name, size_t length,
                     uint32_t hash) {
  // The mask replaces a division and works only for powers of two: hash 453 with 64 buckets gives
  // 453 & 63 = 5.
  Definition* d = table->buckets[hash & (table->bucketCount - 1)];
  for (; d; d = d->hashNext)
    if (d->hash == hash && SameName(d, name, length)) return d;
  return nullptr;
}

// Rebuilds every chain from the list using the stored hashes, so the old chains need not be read
// and a record not chained yet is included.
void Grow(DefineTable* table) {
  uint32_t count = table->bucketCount * 2;
  Definition** buckets = new Definition*[count]();
  for (Definition* d = table->head; d; d = d->next) {
    Definition** slot = &buckets[d->hash & (count - 1)];
    d->hashNext = *slot;
    *slot = d;
  }
  delete[] table->buckets;
  table->buckets = buckets;
  table->bucketCount = count;
}

}  // namespace

DefineTable* NewDefineTable(DefineTable* parent) {
  DefineTable* table = new DefineTable{};
  table->parent = parent;
  if (parent) {
    table->depth = parent->depth + 1;
    ++parent->children;
  }
  table->bucketCount = kInitialBuckets;
  table->buckets = new Definition*[kInitialBuckets]();
  return table;
}

void DestroyDefineTable(DefineTable* table) {
  if (!table) return;
  for (Definition* d = table->head; d;) {
    Definition* next = d->next;
    delete[] d->name;
    delete[] d->text;
    delete d;
    d = next;
  }
  delete[] table->buckets;
  delete table->remembered;
  if (table->parent) --table->parent->children;
  delete table;
}

namespace {

// What [table] remembers of the folded name [key] in its parents: true
// with the definition (or null) in [found].
bool Remembered(const DefineTable* table, const std::string& key,
                const Definition** found) {
  if (table->rememberedEpoch != gParentsEpoch) {
    if (table->remembered) table->remembered->clear();
    table->rememberedEpoch = gParentsEpoch;
    return false;
  }
  if (!table->remembered) return false;
  auto it = table->remembered->find(key);
  if (it == table->remembered->end()) return false;
  *found = it->second;
  return true;
}

}  // namespace

const char* LookupDefineN(const DefineTable* table, const char* name,
                          size_t length) {
  uint32_t hash = FoldedHash(name, length);
  const DefineTable* remembering = nullptr;
  std::string key;
  const Definition* found = nullptr;
  for (; table; table = table->parent) {
    if (table->count) found = FindHere(table, name, length, hash);
    if (found) break;
    if (table->depth < kRememberAtDepth) continue;
    if (!remembering) {
      key.resize(length);
      for (size_t i = 0; i < length; i++) key[i] = FoldLetter(name[i]);
    }
    if (Remembered(table, key, &found)) break;
    // The first deep table met learns the answer, so that the next
    // lookup from a table above stops here.
    if (!remembering) remembering = table;
  }
  if (remembering && remembering != table) {
    if (!remembering->remembered) {
      remembering->remembered =
          new std::unordered_map<std::string, const Definition*>();
    }
    (*remembering->remembered)[key] = found;
  }
  return found ? found->text : nullptr;
}

const char* LookupDefine(const DefineTable* table, const char* name) {
  return LookupDefineN(table, name, strlen(name));
}

void DefineText(DefineTable* table, const char* name, const char* text) {
  size_t length = strlen(name);
  uint32_t hash = FoldedHash(name, length);
  char* textCopy = NewTokenString(text, strlen(text));
  if (Definition* d = FindHere(table, name, length, hash)) {
    delete[] d->text;
    d->text = textCopy;
    return;
  }
  if (table->children) ++gParentsEpoch;
  Definition* d = new Definition{};
  d->name = NewTokenString(name, length);
  d->text = textCopy;
  d->nameLength = length;
  d->hash = hash;
  d->next = table->head;
  table->head = d;
  if (++table->count > table->bucketCount) {
    Grow(table);
    return;
  }
  Definition** slot = &table->buckets[hash & (table->bucketCount - 1)];
  d->hashNext = *slot;
  *slot = d;
}

void DefineInteger(DefineTable* table, const char* name, long n) {
  char text[32];
  snprintf(text, sizeof text, "%ld", n);
  DefineText(table, name, text);
}

void DefinePredefinedNames(DefineTable* table, bool isWindowsNT) {
  DefineText(table, "_WIN32_", "1");
  DefineText(table, isWindowsNT ? "_NTWIN_" : "_95WIN_", "1");
}
