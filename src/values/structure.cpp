// Structures: member lists, lookup without case, release and the recursion
// test.
#include "values/structure.h"

#include <cstring>
#include <vector>

#include "values/array_span.h"
#include "values/names.h"
#include "values/pool.h"
#include "values/value_pools.h"

using namespace values;

namespace {
// Keeps a structure's members as a linked list in creation order, each entry owning its name and
// its Var. Lookups walk the list comparing names, and the creating ones append through one shared
// helper when the walk finds nothing. Entries and lists come from two file-wide pools and go back
// to them through FreeMembers and FreeMemberList. IsInside tells whether a handle lies within a
// tree of nested structures, which assignment must know before it empties a destination.
Pool<MemberList> gListPool;
Pool<MemberEntry> gMemberPool;
}  // namespace

size_t values::LiveMemberCount() { return gMemberPool.Live(); }

char* values::CopyName(const char* text, size_t length, char* small,
                       size_t smallSize) {
  // Strictly below, to leave room for the zero: with the 20-byte smallName, 19 characters stay
  // inline and 20 take a 21-byte allocation.
  char* copy = length < smallSize
                   ? small
                   : static_cast<char*>(AllocateOrDie(length + 1));
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

void values::FreeName(char* name, const char* small) {
  // The pointer itself tells whether the name was allocated, so an entry must stay where it is: a
  // bytewise copy would still point at the old entry's buffer.
  if (name != small) std::free(name);
}

MemberList* NewMemberList() { return gListPool.Allocate(); }

void FreeMemberList(MemberList* list) {
  if (!list) return;
  FreeMembers(list);
  gListPool.Free(list);
}

void FreeMembers(MemberList* list) {
  if (!list) return;
  MemberEntry* entry = list->first;
  list->first = nullptr;
  list->last = nullptr;
  list->cursor = nullptr;
  list->recent = nullptr;
  list->count = 0;
  list->index.Clear();
  while (entry) {
    MemberEntry* next = entry->next;
    ClearVar(&entry->var);
    FreeName(entry->name, entry->smallName);
    gMemberPool.Free(entry);
    entry = next;
  }
}

namespace {

// Appends an entry for [name]; [hash] is its FoldedHash where the list is
// indexed.
MemberEntry* AppendEntry(MemberList* list, const char* name, size_t length,
                         uint32_t hash) {
  MemberEntry* entry = gMemberPool.Allocate();
  entry->name =
      CopyName(name, length, entry->smallName, sizeof entry->smallName);
  entry->nameLength = static_cast<uint32_t>(length);
  entry->key = FoldedKey(name, length);
  if (list->last) {
    list->last->next = entry;
  } else {
    list->first = entry;
  }
  list->last = entry;
  ++list->count;
  if (list->index.Built()) {
    list->index.Add(hash, entry);
  } else if (list->count > NameIndex::kBuildAfter) {
    for (MemberEntry* e = list->first; e; e = e->next) {
      list->index.Add(FoldedHash(e->name, e->nameLength), e);
    }
  }
  return entry;
}

uint32_t HashIfIndexed(const MemberList* list, const char* name,
                       size_t length) {
  return list->index.Built() ? FoldedHash(name, length) : 0;
}

// The entry of [name] by its [hash] in the index: the length and key turn
// away other names without their letters being read.
MemberEntry* IndexedEntry(const MemberList* list, const MemberName& name,
                          uint32_t hash) {
  return static_cast<MemberEntry*>(list->index.Find(hash, [&name](void* item) {
    return EntryNamed(static_cast<MemberEntry*>(item), name);
  }));
}

}  // namespace

Var* AddMember(MemberList* list, const char* name, size_t length) {
  Var* var =
      &AppendEntry(list, name, length, HashIfIndexed(list, name, length))->var;
  InitVar(var, kTypeUnknown, 0);
  var->flags = 1;
  return var;
}

namespace {

Var* AppendTypedMember(MemberList* list, const char* name, size_t length,
                       uint32_t hash, uint8_t type, uint8_t dims) {
  Var* var = &AppendEntry(list, name, length, hash)->var;
  InitVar(var, type, dims);
  var->flags = 1;
  return var;
}

}  // namespace

namespace {

// The indexed lookup of [name] by its [hash]; with [create] a missing one
// is appended. The entry becomes the recent one.
Var* FindIndexed(MemberList* list, const MemberName& name, uint32_t hash,
                 bool create, uint8_t type, uint8_t dims) {
  if (MemberEntry* entry = IndexedEntry(list, name, hash)) {
    list->recent = entry;
    return &entry->var;
  }
  if (!create) return nullptr;
  Var* var = AppendTypedMember(list, name.text, name.length, hash, type, dims);
  list->recent = list->last;
  return var;
}

}  // namespace

Var* FindMemberN(MemberList* list, const char* name, size_t length, bool create,
                 uint8_t type, uint8_t dims) {
  if (list->index.Built()) {
    // A dictionary is often asked for one name twice running (is it there,
    // then its value): the name is compared, not hashed, the second time.
    MemberEntry* recent = list->recent;
    if (recent && NamesEqual(recent->name, recent->nameLength, name, length)) {
      return &recent->var;
    }
    return FindIndexed(list, MemberNameOf(name, length),
                       FoldedHash(name, length), create, type, dims);
  }
  const MemberName wanted = MemberNameOf(name, length);
  for (MemberEntry* entry = list->first; entry; entry = entry->next) {
    if (EntryNamed(entry, wanted)) return &entry->var;
  }
  return create ? AppendTypedMember(list, name, length, 0, type, dims)
                : nullptr;
}

namespace {

// [n] bytes at [a] and at [b] are the same.
bool SameBytes(const char* a, const char* b, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    if (folded::Load8(a + i) != folded::Load8(b + i)) return false;
  }
  return i == n ||
         folded::LoadPart(a + i, n - i) == folded::LoadPart(b + i, n - i);
}

}  // namespace

Var* FindMemberWithin(MemberList* list, const char* text, size_t size) {
  if (list->index.Built()) {
    // The name asked for last, as it lies, with its zero byte: no need to
    // measure the text first.
    MemberEntry* recent = list->recent;
    if (recent && recent->nameLength < size &&
        SameBytes(recent->name, text, recent->nameLength + 1)) {
      return &recent->var;
    }
    const FoldedText measured = FoldedHashWithin(text, size);
    const MemberName name{text, static_cast<uint32_t>(measured.length),
                          measured.head};
    return FindIndexed(list, name, measured.hash, true, kTypeUnknown, 0);
  }
  const void* zero = std::memchr(text, 0, size);
  const size_t length =
      zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : size;
  return FindMemberN(list, text, length, true, kTypeUnknown, 0);
}

// The member access of every '.'.
Var* FindMember(MemberList* list, const char* name, bool create, uint8_t type,
                uint8_t dims) {
  if (list->index.Built()) {
    size_t length = 0;
    const uint32_t hash = FoldedHashTerminated(name, &length);
    MemberEntry* entry = IndexedEntry(list, MemberNameOf(name, length), hash);
    if (entry) return &entry->var;
    return create ? AppendTypedMember(list, name, length, hash, type, dims)
                  : nullptr;
  }
  // The terminated name is compared as it is walked, so that it need not
  // be measured first.
  for (MemberEntry* entry = list->first; entry; entry = entry->next) {
    if (TerminatedNamesEqual(entry->name, name)) return &entry->var;
  }
  return create
             ? AppendTypedMember(list, name, std::strlen(name), 0, type, dims)
             : nullptr;
}

Var* FindMemberFurther(MemberList* list, const MemberName& name,
                       uint32_t* position) {
  // A long list is a dictionary rather than a record: its index beats
  // walking to the place a record of the kind would have the name.
  if (list->index.Built()) {
    const uint32_t hash = FoldedHash(name.text, name.length);
    MemberEntry* entry = IndexedEntry(list, name, hash);
    if (entry) return &entry->var;
    return AppendTypedMember(list, name.text, name.length, hash, kTypeUnknown,
                             0);
  }
  uint32_t k = 0;
  for (MemberEntry* entry = list->first; entry; entry = entry->next, k++) {
    if (EntryNamed(entry, name)) {
      *position = k;
      return &entry->var;
    }
  }
  *position = k;
  return AppendTypedMember(list, name.text, name.length, 0, kTypeUnknown, 0);
}

Var* NextMember(MemberList* list, Var* previous, const char** name) {
  MemberEntry* entry = list->first;
  if (previous) {
    // Listing the members goes on from the one given last.
    MemberEntry* cursor = list->cursor;
    if (cursor && &cursor->var == previous) {
      entry = cursor;
    } else {
      while (entry && &entry->var != previous) entry = entry->next;
    }
    if (entry) entry = entry->next;
  }
  list->cursor = entry;
  if (!entry) return nullptr;
  if (name) *name = entry->name;
  return &entry->var;
}

MemberList* MemberListOf(Var* var) {
  VarData* data = var->data;
  if (data->type != kTypeStruct) return nullptr;
  if (!IsElementHandle(var))
    return data->dims == 0 ? data->value.members : nullptr;
  // With more dimensions the slot holds a RowSlot, not a list pointer, and the cast below would be
  // wrong.
  if (data->dims != 1) return nullptr;
  // Grows the array if needed, so asking for the list can enlarge it; the address is taken only
  // afterwards because growing may move the buffer.
  EnsureIndex(data, var->index);
  return *static_cast<MemberList**>(ElementAddress(data, var->index));
}

bool IsInside(const Var* var, MemberList* list) {
  if (!list) return false;
  // Depth first without recursion: structures nest as deep as scripts
  // make them. [pending] holds where to go on after each nested list.
  constexpr size_t kInline = 32;
  MemberEntry* pending[kInline];
  std::vector<MemberEntry*> deeper;
  size_t depth = 0;
  MemberEntry* entry = list->first;
  for (;;) {
    if (!entry) {
      if (depth == 0) return false;
      --depth;
      if (depth < kInline) {
        entry = pending[depth];
      } else {
        entry = deeper.back();
        deeper.pop_back();
      }
      continue;
    }
    const Var* member = &entry->var;
    if (member == var) return true;
    const VarData* data = member->data;
    if (data->type == kTypeStruct && data->dims == 0 &&
        data->value.members->first) {
      if (depth < kInline) {
        pending[depth] = entry->next;
      } else {
        deeper.push_back(entry->next);
      }
      ++depth;
      entry = data->value.members->first;
    } else {
      entry = entry->next;
    }
  }
}

uint32_t DefinedMemberCount(MemberList* list) {
  uint32_t count = 0;
  for (MemberEntry* entry = list->first; entry; entry = entry->next) {
    if (IsDefinedQuiet(&entry->var)) ++count;
  }
  return count;
}
