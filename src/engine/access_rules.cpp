// Indexing and member access, as both evaluation paths apply them.
#include "engine/access_rules.h"

#include "values/var.h"

bool TakeElement(Context* context, Var* array, int32_t index, Var* element) {
  if (!ElementOf(element, array, true, index)) {
    RaiseErrorIfNone(context, kMsgTooManyDimensions);
    return false;
  }
  if (IsAddressable(array)) return true;
  Var value{};
  bool assigned = Assign(&value, context, element);
  ClearVar(element);
  *element = value;
  return assigned;
}
