// Indexing and member access, as both evaluation paths apply them.
#include "engine/access_rules.h"

#include "base/errors.h"
#include "base/messages.h"
#include "engine/eval_stack.h"
#include "values/array_span.h"
#include "values/structure.h"
#include "values/var.h"

bool CheckIndexable(Context* context, Var* array) {
  if (EffectiveDims(array) == 0 && IsDefinedQuiet(array)) {
    RaiseError(context, kMsg1601);
    return false;
  }
  return true;
}

bool TakeElement(Context* context, Var* array, int32_t index, Var* element) {
  ElementOf(element, array, true, index);
  if (IsAddressable(array)) return true;
  Var value{};
  bool assigned = Assign(&value, context, element);
  ClearVar(element);
  *element = value;
  return assigned;
}

bool PrepareMemberAccess(Context* context, Var* s, const char* name) {
  if (!name || !*name) {
    RaiseErrorIfNone(context, kMsg1602);
    return false;
  }
  if (EffectiveDims(s) == 0 && !IsDefinedQuiet(s)) {
    return SetTypeAndDims(s, context, kTypeStruct, 0);
  }
  if (EffectiveDims(s) != 0 || TypeOf(s) != kTypeStruct) {
    RaiseErrorIfNone(context, kMsg1603);
    return false;
  }
  return true;
}

bool ShareMember(Var* s) {
  if (!IsAddressable(s)) return false;
  KeepAlive(IsElementHandle(s) ? Resolve(s).data : s->data);
  return true;
}
