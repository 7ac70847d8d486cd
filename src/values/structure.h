// Structures: member lists in creation order, lookup without case, deep
// release and the recursion test of structure assignment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "values/name_index.h"
#include "values/names.h"
#include "values/var.h"

struct MemberEntry {
  // What a lookup by name reads, then the member, lie together: among
  // many members an entry is seldom in the cache.
  uint32_t nameLength;
  char smallName[20];
  uint64_t key;  // FoldedKey of the name
  // The member itself (name count 1), beside the link that leads to it, so
  // that reading it takes no further hop.
  Var var;
  MemberEntry* next;
  char* name;  // own copy (in smallName when short)
};

// A member name as an access that meets it again and again keeps it: its
// length and FoldedKey worked out once.
struct MemberName {
  const char* text;
  uint32_t length;
  uint64_t key;
};

inline MemberName MemberNameOf(const char* text, size_t length) {
  return {text, static_cast<uint32_t>(length), values::FoldedKey(text, length)};
}

// Whether [entry] bears [name]: the key decides names of up to eight
// bytes, and turns away most longer ones before a letter is compared.
[[gnu::always_inline]] inline bool EntryNamed(const MemberEntry* entry,
                                              const MemberName& name) {
  return entry->nameLength == name.length && entry->key == name.key &&
         (name.length <= 8 || values::NamesEqual(entry->name, entry->nameLength,
                                                 name.text, name.length));
}

struct MemberList {
  MemberEntry* first;
  MemberEntry* last;
  MemberEntry* cursor;  // the entry NextMember gave last
  MemberEntry* recent;  // the entry an indexed lookup by length found last
  uint32_t count;
  values::NameIndex index;  // of the entries, once there are many
};

MemberList* NewMemberList();

// FreeMembers, then the list itself.
void FreeMemberList(MemberList* list);

// Finds member [name] (ASCII case ignored); with [create] a missing one is
// appended as a new Var of [type] and [dims] with name count 1.
Var* FindMember(MemberList* list, const char* name, bool create, uint8_t type,
                uint8_t dims);
// FindMember with [create], looking first at [*position], where the
// caller found this name last: structures of one kind list their members
// in the same order, and a list never holds a name twice. [*position]
// becomes the member's place. [name] has [length] bytes before its
// terminator.
Var* FindMemberFurther(MemberList* list, const MemberName& name,
                       uint32_t* position);
inline Var* FindMemberNear(MemberList* list, const MemberName& name,
                           uint32_t* position) {
  // The remembered place, the common case, without a call.
  uint32_t k = *position;
  if (k < list->count && !list->index.Built()) {
    MemberEntry* entry = list->first;
    for (; k; k--) entry = entry->next;
    if (EntryNamed(entry, name)) return &entry->var;
  }
  return FindMemberFurther(list, name, position);
}
Var* FindMemberN(MemberList* list, const char* name, size_t length, bool create,
                 uint8_t type, uint8_t dims);
// FindMemberN with [create] of the name that lies in the [size] bytes at
// [text], up to its first zero byte or their end: measured as it is
// looked up.
Var* FindMemberWithin(MemberList* list, const char* text, size_t size);

// Appends member [name] as a new undefined Var with name count 1, without
// looking for the name first (the caller knows it is new).
Var* AddMember(MemberList* list, const char* name, size_t length);

// The member after [previous] (the first for null), its name in [name];
// null after the last.
Var* NextMember(MemberList* list, Var* previous, const char** name);

// The member list of a structure scalar or structure element, else null.
MemberList* MemberListOf(Var* var);

// Releases every member; the list becomes empty.
void FreeMembers(MemberList* list);

// True when the handle [var] itself is a member of [list] or, recursively,
// of a member that is a structure scalar.
bool IsInside(const Var* var, MemberList* list);

// Members with a defined value.
uint32_t DefinedMemberCount(MemberList* list);
