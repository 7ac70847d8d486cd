// The rules of indexing and member access, which the walker and the
// prepared expressions both apply: one home for each, so the two paths
// cannot drift apart.
#pragma once

#include <cstdint>

struct Context;
struct Var;

// A scalar that has a value cannot be indexed: false after raising 1601.
bool CheckIndexable(Context* context, Var* array);

// Makes the empty handle [element] array[index]. Indexing a temporary
// yields a temporary value (a copy); false when that copy fails, the
// element then cleared.
bool TakeElement(Context* context, Var* array, int32_t index, Var* element);

// Whether [s] may have its member [name] taken: a name is needed (1602),
// an undefined scalar becomes a structure, anything else that is not a
// structure raises 1603. False after an error.
bool PrepareMemberAccess(Context* context, Var* s, const char* name);

// True when [s] is addressable, so its member is handed on itself (the
// structure's storage then kept alive for the rest of the statement); a
// temporary's member is copied instead.
bool ShareMember(Var* s);
