// The rules of indexing and member access, which the walker and the
// prepared expressions both apply: one home for each, so the two paths
// cannot drift apart.
#pragma once

#include <cstdint>

#include "base/errors.h"
#include "base/messages.h"
#include "engine/eval_stack.h"
#include "values/array_span.h"
#include "values/var.h"

// A scalar that has a value cannot be indexed: false after raising 1601.
inline bool CheckIndexable(Context* context, Var* array) {
  if (EffectiveDims(array) == 0 && IsDefinedQuiet(array)) {
    RaiseError(context, kMsgNotAnArray);
    return false;
  }
  return true;
}

// Makes the empty handle [element] array[index]. Indexing a temporary
// yields a temporary value (a copy); false when that copy fails, the
// element then cleared.
bool TakeElement(Context* context, Var* array, int32_t index, Var* element);

// Whether [s] may have its member [name] taken: a name is needed (1602),
// an undefined scalar becomes a structure, anything else that is not a
// structure raises 1603. False after an error.
inline bool PrepareMemberAccess(Context* context, Var* s, const char* name) {
  if (!name || !*name) {
    RaiseErrorIfNone(context, kMsgMemberNameMissing);
    return false;
  }
  if (EffectiveDims(s) == 0 && !IsDefinedQuiet(s)) {
    return SetTypeAndDims(s, context, kTypeStruct, 0);
  }
  if (EffectiveDims(s) != 0 || TypeOf(s) != kTypeStruct) {
    RaiseErrorIfNone(context, kMsgNotAStructure);
    return false;
  }
  return true;
}

// True when [s] is addressable, so its member is handed on itself (the
// structure's storage then kept alive for the rest of the statement); a
// temporary's member is copied instead.
inline bool ShareMember(Var* s) {
  if (!IsAddressable(s)) return false;
  KeepAlive(IsElementHandle(s) ? Resolve(s).data : s->data);
  return true;
}
