// Handles and storage: pools, reference counts, scalar access with
// conversion, the defined test, SetTypeAndDims, Assign and strings.
#include <cmath>
#include <cstring>

#include "base/errors.h"
#include "base/messages.h"
#include "platform/platform.h"
#include "values/array_span.h"
#include "values/pool.h"
#include "values/structure.h"
#include "values/value_pools.h"
#include "values/var.h"
#include "values/variable_name.h"

const uint8_t kElementSize[5] = {1, 4, 1, 4, 8};

namespace values {

namespace {
Pool<Var> gVarPool;
Pool<VarData> gDataPool;
size_t gAllocations = 0;
}  // namespace

size_t AllocationCount() { return gAllocations; }

bool NestingStackCheck(Context* context) {
  if (platform::StackRemaining() >= kNestingReserveBytes) return true;
  VekLibErrorPrintf(context, MessageText(kMsgStackTooLow));
  return false;
}

void* AllocateOrDie(size_t size) {
  ++gAllocations;
  void* block = std::malloc(size ? size : 1);
  if (!block) ShowFatalError(kMsgOutOfMemory);
  return block;
}

void* ZeroAllocateOrDie(size_t size) {
  ++gAllocations;
  void* block = std::calloc(1, size ? size : 1);
  if (!block) ShowFatalError(kMsgOutOfMemory);
  return block;
}

void* ReallocateOrDie(void* block, size_t size) {
  ++gAllocations;
  void* moved = std::realloc(block, size ? size : 1);
  if (!moved) ShowFatalError(kMsgOutOfMemory);
  return moved;
}

size_t LiveVarCount() { return gVarPool.Live(); }
size_t LiveVarDataCount() { return gDataPool.Live(); }

}  // namespace values

using namespace values;

Var* NewVar() { return gVarPool.Allocate(); }

VarData* NewVarData() {
  VarData* data = gDataPool.Allocate();
  data->elemsize = 1;
  return data;
}

void RetainVarData(VarData* data) { ++data->refcount; }

namespace {
// Storages whose refcount reached 0 while another was being freed, linked
// through their (then empty) owners field: freeing a deep tree stays a
// loop instead of a recursion as deep as the tree.
VarData* gPendingFree = nullptr;
bool gFreeing = false;
}  // namespace

void ReleaseVarData(VarData* data) {
  if (--data->refcount != 0) return;
  data->owners = reinterpret_cast<OwnerEntry*>(gPendingFree);
  gPendingFree = data;
  if (gFreeing) return;
  gFreeing = true;
  while (gPendingFree) {
    VarData* next = gPendingFree;
    gPendingFree = reinterpret_cast<VarData*>(next->owners);
    next->owners = nullptr;
    FreeStorageContents(next);
    gDataPool.Free(next);
  }
  gFreeing = false;
}

void ClearVar(Var* var) {
  if (var->data) ReleaseVarData(var->data);
  *var = Var{};
}

void ReleaseVar(Var* var) {
  if (var->data) ReleaseVarData(var->data);
  gVarPool.Free(var);
}

void InitVar(Var* var, uint8_t type, uint8_t dims) {
  VarData* data = NewVarData();
  data->refcount = 1;
  if (dims > 0) RaiseDims(data, dims);
  if (type != kTypeUnknown) SpreadType(data, type);
  if (var->data) ReleaseVarData(var->data);
  *var = Var{};
  var->data = data;
}

void NewIntVar(Var* var, int32_t n) {
  InitVar(var, kTypeInt, 0);
  var->data->value.i = n;
}

void ShareVar(Var* dst, const Var* src) {
  VarData* data = src->data;
  RetainVarData(data);
  if (dst->data) ReleaseVarData(dst->data);
  *dst = Var{};
  dst->data = data;
  dst->index = src->index;
}

// -- Scalar bytes and conversion ---------------------------------------------

namespace {

// Where the handle's scalar lies, or null when it denotes no scalar.
void* ScalarBytes(Var* var) {
  VarData* data = var->data;
  if (!IsElementHandle(var)) return data->dims == 0 ? &data->value : nullptr;
  if (data->dims != 1) return nullptr;
  EnsureIndex(data, var->index);
  return ElementAddress(data, var->index);
}

}  // namespace

int32_t FloatToInt(double f) {
  if (!(f > -2147483649.0 && f < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(f);
}

void ConvertScalar(uint8_t fromType, const void* from, uint8_t toType,
                   void* to) {
  if (fromType == toType) {
    std::memcpy(to, from, kElementSize[toType]);
    return;
  }
  int32_t i = 0;
  double f = 0;
  switch (fromType) {
    case kTypeByte:
      i = *static_cast<const uint8_t*>(from);
      f = i;
      break;
    case kTypeInt:
      std::memcpy(&i, from, sizeof i);
      f = i;
      break;
    default:
      std::memcpy(&f, from, sizeof f);
      i = FloatToInt(f);
      break;
  }
  switch (toType) {
    case kTypeByte:
      *static_cast<uint8_t*>(to) = static_cast<uint8_t>(i);
      break;
    case kTypeInt:
      std::memcpy(to, &i, sizeof i);
      break;
    default:
      std::memcpy(to, &f, sizeof f);
      break;
  }
}

void* ValuePtr(Var* var) {
  VarData* data = var->data;
  if (!IsElementHandle(var) && data->dims == 0) return &data->value;
  if (IsElementHandle(var) && data->dims == 1) {
    EnsureIndex(data, var->index);
    return ElementAddress(data, var->index);
  }
  return ElementPtr(var, 0);
}

void* ElementPtr(Var* var, int32_t k) {
  if (EffectiveDims(var) < 1) return nullptr;
  ArrayPlace place = Resolve(var);
  int32_t index = static_cast<int32_t>(static_cast<uint32_t>(place.index) +
                                       static_cast<uint32_t>(k));
  EnsureIndex(place.data, index);
  return ElementAddress(place.data, index);
}

bool GetScalar(Var* var, uint8_t type, void* out) {
  uint8_t from = var->data->type;
  if (!IsNumericType(from) || !IsNumericType(type)) return false;
  void* bytes = ScalarBytes(var);
  if (!bytes) return false;
  ConvertScalar(from, bytes, type, out);
  return true;
}

bool SetScalar(Var* var, uint8_t type, const void* in) {
  VarData* data = var->data;
  if (!IsNumericType(data->type) || !IsNumericType(type)) return false;
  void* bytes = ScalarBytes(var);
  if (!bytes) return false;
  ConvertScalar(type, in, data->type, bytes);
  if (data->isString) KeepTerminated(data);
  return true;
}

namespace {

// The element at offset [k] from the view, when it is a number.
void* NumericElement(Var* var, int32_t k, VarData** owner) {
  if (EffectiveDims(var) != 1) return nullptr;
  ArrayPlace place = Resolve(var);
  if (place.data->dims != 1 || !IsNumericType(place.data->type)) {
    return nullptr;
  }
  int32_t index = static_cast<int32_t>(static_cast<uint32_t>(place.index) +
                                       static_cast<uint32_t>(k));
  EnsureIndex(place.data, index);
  *owner = place.data;
  return ElementAddress(place.data, index);
}

}  // namespace

bool GetElement(Var* var, int32_t k, uint8_t type, void* out) {
  VarData* data = nullptr;
  void* bytes = NumericElement(var, k, &data);
  if (!bytes || !IsNumericType(type)) return false;
  ConvertScalar(data->type, bytes, type, out);
  return true;
}

bool SetElement(Var* var, int32_t k, uint8_t type, const void* in) {
  VarData* data = nullptr;
  void* bytes = NumericElement(var, k, &data);
  if (!bytes || !IsNumericType(type)) return false;
  ConvertScalar(type, in, data->type, bytes);
  if (data->isString) KeepTerminated(data);
  return true;
}

uint8_t GetByte(Var* var) {
  const VarData* data = var->data;
  if (!IsElementHandle(var) && data->dims == 0) {
    if (data->type == kTypeInt) return static_cast<uint8_t>(data->value.i);
    if (data->type == kTypeByte) return data->value.b;
  }
  uint8_t value = 0;
  GetScalar(var, kTypeByte, &value);
  return value;
}

int32_t GetInt(Var* var) {
  const VarData* data = var->data;
  if (!IsElementHandle(var) && data->dims == 0) {
    if (data->type == kTypeInt) return data->value.i;
    if (data->type == kTypeByte) return data->value.b;
    if (data->type == kTypeFloat) return FloatToInt(data->value.f);
  }
  int32_t value = 0;
  GetScalar(var, kTypeInt, &value);
  return value;
}

double GetFloat(Var* var) {
  const VarData* data = var->data;
  if (!IsElementHandle(var) && data->dims == 0) {
    if (data->type == kTypeFloat) return data->value.f;
    if (data->type == kTypeInt) return data->value.i;
    if (data->type == kTypeByte) return data->value.b;
  }
  double value = 0;
  GetScalar(var, kTypeFloat, &value);
  return value;
}

void SetByte(Var* var, uint8_t value) { SetScalar(var, kTypeByte, &value); }
void SetInt(Var* var, int32_t value) { SetScalar(var, kTypeInt, &value); }
void SetFloat(Var* var, double value) { SetScalar(var, kTypeFloat, &value); }

uint8_t GetByteElement(Var* var, int32_t k) {
  uint8_t value = 0;
  GetElement(var, k, kTypeByte, &value);
  return value;
}

int32_t GetIntElement(Var* var, int32_t k) {
  int32_t value = 0;
  GetElement(var, k, kTypeInt, &value);
  return value;
}

double GetFloatElement(Var* var, int32_t k) {
  double value = 0;
  GetElement(var, k, kTypeFloat, &value);
  return value;
}

void SetByteElement(Var* var, int32_t k, uint8_t value) {
  SetElement(var, k, kTypeByte, &value);
}
void SetIntElement(Var* var, int32_t k, int32_t value) {
  SetElement(var, k, kTypeInt, &value);
}
void SetFloatElement(Var* var, int32_t k, double value) {
  SetElement(var, k, kTypeFloat, &value);
}

// -- Defined test, shape, assignment -----------------------------------------

bool RaiseUndefined(Var* var, Context* context) {
  constexpr size_t kNameBuffer = 100;
  char name[kNameBuffer];
  if (VariableName(var, context, name, sizeof name)) {
    RaiseError(context, kMsgVariableUndefined, name);
  } else {
    RaiseError(context, kMsgNoValue);
  }
  return false;
}

namespace {

// An empty handle stands for an undefined scalar of its own.
void GiveStorage(Var* var) {
  if (var->data) return;
  var->data = NewVarData();
  var->data->refcount = 1;
}

}  // namespace

bool SetTypeAndDims(Var* var, Context* context, uint8_t type, int dims) {
  GiveStorage(var);
  VarData* data = var->data;
  int have = EffectiveDims(var);
  if (data->type == type && have == dims) return true;
  if (data->type == kTypeUnknown) {
    int d = dims - have;
    if (d < 0) {
      RaiseError(context, kMsgLowerDimension);
      return false;
    }
    if (d > 0 && !RaiseDims(data, data->dims + d)) {
      RaiseError(context, kMsgTooManyDimensions);
      return false;
    }
    SpreadType(data, type);
    return true;
  }
  if (IsElementHandle(var)) {
    RaiseError(context, kMsgElementTypeChange);
    return false;
  }
  VarData* fresh = NewVarData();
  fresh->refcount = 1;
  if (dims > 0 && !RaiseDims(fresh, dims)) {
    ReleaseVarData(fresh);
    RaiseError(context, kMsgTooManyDimensions);
    return false;
  }
  SpreadType(fresh, type);
  ReleaseVarData(data);
  var->data = fresh;
  var->index = 0;
  return true;
}

namespace {

// Empties [to] and fills it with copies of the defined members of [from].
// The members made here are new, so nothing below the top can meet the
// recursion test again: nested structures are copied without it, which
// keeps a deep copy linear in the size of the tree.
bool CopyMembers(Context* context, MemberList* from, MemberList* to) {
  FreeMembers(to);
  for (MemberEntry* entry = from->first; entry; entry = entry->next) {
    Var* source = &entry->var;
    if (!IsDefinedQuiet(source)) continue;
    Var* member = AddMember(to, entry->name, entry->nameLength);
    if (EffectiveDims(source) == 0 && source->data->type == kTypeStruct) {
      // Structures nest as deep as scripts make them.
      if (!NestingStackCheck(context)) return false;
      SpreadType(member->data, kTypeStruct);
      if (!CopyMembers(context, MemberListOf(source), MemberListOf(member))) {
        return false;
      }
    } else if (!Assign(member, context, source)) {
      return false;
    }
  }
  return true;
}

// Assign's structure step: a deep copy in member order.
bool AssignStructure(Var* dst, Context* context, Var* src) {
  MemberList* from = MemberListOf(src);
  MemberList* to = MemberListOf(dst);
  if (IsInside(dst, from)) {
    RaiseError(context, kMsgRecursiveStructureAssign);
    return false;
  }
  if (from == to) return true;
  if (!IsInside(src, to)) return CopyMembers(context, from, to);
  // The source lives inside the destination (foo = foo.inner): copy it out
  // first, since emptying the destination frees it.
  Var copy{};
  InitVar(&copy, kTypeStruct, 0);
  bool ok = CopyMembers(context, from, MemberListOf(&copy)) &&
            CopyMembers(context, MemberListOf(&copy), to);
  ClearVar(&copy);
  return ok;
}

void ShareArray(Var* dst, Var* src);

// Assign's array step: dst takes src's storage and view, or for an
// element handle its row slot does.
bool AssignArray(Var* dst, Context* context, Var* src) {
  if (EffectiveDims(dst) != EffectiveDims(src)) {
    // Only an untyped array assigned into one of its own elements gets
    // here: shaping the element raised the source too. Refused, since the
    // array would hold itself.
    RaiseError(context, kMsgElementDimensionDiffers);
    return false;
  }
  ShareArray(dst, src);
  return true;
}

void ShareArray(Var* dst, Var* src) {
  ArrayPlace from = Resolve(src);
  if (IsElementHandle(dst)) {
    StoreRow(dst->data, dst->index, from.data, from.index);
    return;
  }
  RetainVarData(from.data);
  ReleaseVarData(dst->data);
  dst->data = from.data;
  dst->index = from.index;
}

// Assign's first step: a zero stored into a row empties the row.
bool AssignNullRow(Var* dst, Var* src) {
  if (!IsElementHandle(dst) || dst->data->dims < 2 ||
      dst->data->type == kTypeUnknown || !IsNumericScalar(src)) {
    return false;
  }
  if (GetInt(src) != 0) return false;
  ClearArray(RowSlotAt(dst->data, dst->index)->row);
  return true;
}

}  // namespace

bool Assign(Var* dst, Context* context, Var* src) {
  GiveStorage(dst);
  VarData* to = dst->data;
  VarData* from = src->data;
  // The common cases first: a number into a number or into an element of
  // a one-dimensional array of numbers.
  if ((src->flags & kVarElement) == 0 && from->dims == 0 &&
      IsNumericType(from->type) && IsNumericType(to->type)) {
    if ((dst->flags & kVarElement) == 0 && to->dims == 0) {
      ConvertScalar(from->type, &from->value, to->type, &to->value);
      return true;
    }
    if ((dst->flags & kVarElement) != 0 && to->dims == 1) {
      EnsureIndex(to, dst->index);
      ConvertScalar(from->type, &from->value, to->type,
                    ElementAddress(to, dst->index));
      if (to->isString) KeepTerminated(to);
      return true;
    }
  }
  if (AssignNullRow(dst, src)) return true;
  if (!IsElementHandle(dst) && EffectiveDims(src) >= 1 && to->refcount == 1 &&
      !to->owners &&
      !(to->type == kTypeUnknown && EffectiveDims(dst) > EffectiveDims(src))) {
    // Nobody else sees dst's storage, and the array step drops it: shaping
    // it first would change nothing anyone can observe.
    ShareArray(dst, src);
    return true;
  }
  if (to == from && !IsElementHandle(dst) && !IsElementHandle(src) &&
      from->dims >= 1 && ContainsIndex(from, src->index)) {
    // Another view of the storage dst sees already (the next token of a
    // line): of shaping, marking and sharing only the view and the mark
    // change anything.
    if (from->isString) MarkString(to);
    dst->index = src->index;
    return true;
  }
  if (!(EffectiveDims(dst) == 0 && EffectiveDims(src) == 0 &&
        IsNumericType(dst->data->type) && IsNumericType(from->type))) {
    if (!SetTypeAndDims(dst, context, from->type, EffectiveDims(src))) {
      return false;
    }
  }
  int dims = EffectiveDims(dst);
  if (from->isString && dims >= 1) {
    MarkString(dst->data);
  }
  if (dims >= 1) return AssignArray(dst, context, src);
  uint8_t type = dst->data->type;
  if (IsNumericType(type)) {
    uint8_t bytes[8];
    if (!GetScalar(src, type, bytes)) return true;
    SetScalar(dst, type, bytes);
    return true;
  }
  if (type == kTypeStruct) return AssignStructure(dst, context, src);
  return true;
}

void MarkStringSlowly(VarData* data) {
  if (data->type != kTypeByte || data->dims == 0) return;
  bool fresh = !data->isString;
  data->isString = 1;
  if (data->dims == 1 && data->value.buffer) KeepTerminated(data);
  if (!fresh) return;
  for (OwnerEntry* owner = data->owners; owner; owner = owner->next) {
    MarkString(owner->owner);
  }
  if (data->dims > 1 && data->value.buffer) {
    for (uint32_t i = 0; i < data->count; ++i) {
      MarkString(static_cast<RowSlot*>(data->value.buffer)[i].row);
    }
  }
}

bool CopyString(Var* dst, Context* context, Var* src) {
  if (EffectiveDims(src) != 1 || src->data->type != kTypeByte) {
    return Assign(dst, context, src);
  }
  GiveStorage(dst);
  const bool fresh = !IsElementHandle(dst) && dst->data->dims == 0 &&
                     dst->data->type == kTypeUnknown;
  if (!fresh && !SetTypeAndDims(dst, context, kTypeByte, 1)) return false;
  ArrayPlace from = Resolve(src);
  static const uint8_t kEmpty[1] = {0};
  uint32_t length = 0;
  const uint8_t* bytes = StringBytes(from, &length);
  if (length == 0) {
    bytes = kEmpty;
    length = 1;
  }
  if (fresh) {
    // A new untyped scalar (a literal's copy, usually): the array is made
    // at its final size in one allocation.
    MakeByteArray(dst->data, bytes, length);
    MarkString(dst->data);
    return true;
  }
  ArrayPlace to = Resolve(dst);
  MarkString(to.data);
  if (from.data == to.data) {
    // Same storage: the write may move the buffer, so copy out first.
    uint8_t small[64];
    uint8_t* copy = length <= sizeof small
                        ? small
                        : static_cast<uint8_t*>(AllocateOrDie(length));
    std::memcpy(copy, bytes, length);
    WriteBytes(dst, copy, length, 0);
    if (copy != small) std::free(copy);
    return true;
  }
  WriteBytes(dst, bytes, length, 0);
  return true;
}

void UndefineVar(Var* var) {
  if (!IsDefinedQuiet(var)) return;
  if (EffectiveDims(var) == 0 && var->data->type == kTypeStruct) {
    FreeMembers(MemberListOf(var));
  }
  if (IsElementHandle(var)) return;
  VarData* fresh = NewVarData();
  fresh->refcount = 1;
  ReleaseVarData(var->data);
  var->data = fresh;
  var->index = 0;
}
