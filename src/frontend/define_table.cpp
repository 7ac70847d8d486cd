// The #define table.
#include "frontend/define_table.h"

#include <cstdio>
#include <cstring>

#include "base/char_class.h"
#include "frontend/token.h"

namespace {

constexpr uint32_t kInitialBuckets = 64;

bool SameName(const Definition* d, const char* name, size_t length) {
  if (d->nameLength != length) return false;
  for (size_t i = 0; i < length; i++)
    if (FoldLetter(d->name[i]) != FoldLetter(name[i])) return false;
  return true;
}

Definition* FindHere(const DefineTable* table, const char* name, size_t length,
                     uint32_t hash) {
  Definition* d = table->buckets[hash & (table->bucketCount - 1)];
  for (; d; d = d->hashNext)
    if (d->hash == hash && SameName(d, name, length)) return d;
  return nullptr;
}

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
  delete table;
}

const char* LookupDefineN(const DefineTable* table, const char* name,
                          size_t length) {
  uint32_t hash = FoldedHash(name, length);
  for (; table; table = table->parent) {
    if (table->count == 0) continue;
    if (Definition* d = FindHere(table, name, length, hash)) return d->text;
  }
  return nullptr;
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
