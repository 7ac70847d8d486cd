// Numbers read where they lie in elements, rows' elements and elements'
// members of arrays: reads only, nothing grown, made or looked up by name,
// so that a caller may give up after one with nothing changed.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/plan/expr_plan.h"
#include "values/array_span.h"
#include "values/number.h"
#include "values/structure.h"
#include "values/var.h"

// An int or float element at [place] of the one-dimensional [data], when
// it lies inside the buffer: nothing to grow, nothing to convert.
[[gnu::always_inline]] inline bool PlainElementNumber(const VarData* data,
                                                      int32_t place,
                                                      Number* out) {
  if (data->dims != 1 || !ContainsIndex(data, place)) return false;
  const void* slot = ElementAddress(data, place);
  if (data->type == kTypeInt) {
    int32_t i;
    std::memcpy(&i, slot, sizeof i);
    SetIntNumber(out, i);
    return true;
  }
  if (data->type == kTypeFloat) {
    double f;
    std::memcpy(&f, slot, sizeof f);
    SetFloatNumber(out, f);
    return true;
  }
  return false;
}

// The member list of element [k] of [array], when [array] is an
// addressable one-dimensional array of structures whose element is there;
// the array's storage in [storage]. Null when the general way must find it.
[[gnu::always_inline]] inline MemberList* PresentElementList(
    Var* array, int32_t k, VarData** storage) {
  VarData* data = array->data;
  if (!data || array->flags == 0 || IsElementHandle(array) || data->dims != 1 ||
      data->type != kTypeStruct) {
    return nullptr;
  }
  const int32_t place = WrapAdd(array->index, k);
  if (!ContainsIndex(data, place)) return nullptr;
  *storage = data;
  return static_cast<MemberList* const*>(
      data->value.buffer)[static_cast<int64_t>(place) - data->minIndex];
}

// The member [n] (a[k].x) names in [list], when it lies where [n] found
// it last; null when the general way must find it.
[[gnu::always_inline]] inline Var* PresentMemberIn(const PlanNode* n,
                                                   MemberList* list) {
  uint32_t position = n->memberPosition;
  if (position >= list->count || list->index.Built()) return nullptr;
  MemberEntry* entry = list->first;
  for (; position; position--) entry = entry->next;
  if (!EntryNamed(entry, n->memberName)) return nullptr;
  return &entry->var;
}

// The member [n] (a[k].x) names in element [k] of [array], both as above;
// the array's storage in [storage].
[[gnu::always_inline]] inline Var* PresentMemberAt(const PlanNode* n,
                                                   Var* array, int32_t k,
                                                   VarData** storage) {
  MemberList* list = PresentElementList(array, k, storage);
  return list ? PresentMemberIn(n, list) : nullptr;
}

// The member list of the element of [n], an elementMember node, when the
// index holds an int and the element is there already, and the member
// that [n] denotes when it is there too: found with nothing evaluated,
// grown or made, and no call, so that the common access costs no more
// than its reads; the array's storage in [storage]. Null when the general
// way must find it.
[[gnu::always_inline]] inline MemberList* PresentElementListOf(
    const PlanNode* n, Context* context, VarData** storage) {
  const PlanNode* a = n->left->left;
  Var* array = a->kind == PlanKind::kConstant ? TokenVar(a->token)
                                              : context->locals[a->slot];
  const Var* k = context->locals[n->left->right->slot];
  if (!array || !k) return nullptr;
  const VarData* at = k->data;
  if (!at || IsElementHandle(k) || at->dims != 0 || at->type != kTypeInt) {
    return nullptr;
  }
  return PresentElementList(array, at->value.i, storage);
}

[[gnu::always_inline]] inline Var* PresentElementMember(const PlanNode* n,
                                                        Context* context,
                                                        VarData** storage) {
  MemberList* list = PresentElementListOf(n, context, storage);
  return list ? PresentMemberIn(n, list) : nullptr;
}

// The int or float [member] holds as a plain scalar.
[[gnu::always_inline]] inline bool MemberNumber(const Var* member,
                                                Number* out) {
  if (IsElementHandle(member)) return false;
  const VarData* value = member->data;
  return value->dims == 0 && ScalarNumber(value, out);
}

// The row [i] of the two-dimensional [array], when it lies in its storage
// (a read of g[i] grows nothing); null otherwise.
[[gnu::always_inline]] inline const VarData* PresentRow(const Var* array,
                                                        int32_t i,
                                                        int32_t* offset) {
  const VarData* data = array->data;
  if (!data || IsElementHandle(array) || data->dims != 2) return nullptr;
  const int32_t at = WrapAdd(array->index, i);
  if (!ContainsIndex(data, at)) return nullptr;
  const RowSlot* slot = static_cast<const RowSlot*>(ElementAddress(data, at));
  *offset = slot->offset;
  return slot->row;
}
