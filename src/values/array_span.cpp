// Arrays: growth and shrinking at both ends, dimensions, rows and owners,
// type spreading, spans and raw writes.
#include "values/array_span.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "base/errors.h"
#include "base/messages.h"
#include "values/pool.h"
#include "values/structure.h"
#include "values/value_pools.h"

using namespace values;

namespace {

// Grows, cuts, types and nests the buffers of array storages. Callers hand in a handle, Resolve
// turns it into a storage and an index, and Ensure gives that storage the wanted index range,
// creating or releasing elements as it goes. An array of more than one dimension holds slots
// pointing to row storages, and each filled slot has an owner entry in its row, taken from this
// pool. Through these entries a change of dimensions or type made on a row climbs to its owners
// and down again to the sibling rows.
Pool<OwnerEntry> gOwnerPool;

// Indices are 32-bit and a buffer must be addressable: beyond that memory
// has run out.
constexpr int64_t kMaxElements = 0xffffffffLL;

// The buffer pointer addresses element minIndex, with headroom spare elements before it: headroom
// 3 and stride 4 put the block 12 bytes lower. The stride follows dims and type, so call this
// before either changes.
char* BlockOf(const VarData* data) {
  if (!data->value.buffer) return nullptr;
  return static_cast<char*>(data->value.buffer) -
         static_cast<size_t>(data->headroom) * StrideOf(data);
}

void FreeBlock(VarData* data) {
  std::free(BlockOf(data));
  data->value.buffer = nullptr;
  data->headroom = 0;
  data->capacity = 0;
}

// Rows held by two or more slots. While there are none anywhere, every
// tree of rows is a plain tree and its root is its deepest storage.
size_t gSharedRows = 0;

void AddOwner(VarData* row, VarData* owner, int32_t slot) {
  if (row->owners && !row->owners->next) ++gSharedRows;
  OwnerEntry* entry = gOwnerPool.Allocate();
  entry->owner = owner;
  entry->slot = slot;
  entry->next = row->owners;
  row->owners = entry;
}

void RemoveOwner(VarData* row, VarData* owner, int32_t slot) {
  for (OwnerEntry** link = &row->owners; *link; link = &(*link)->next) {
    OwnerEntry* entry = *link;
    if (entry->owner == owner && entry->slot == slot) {
      *link = entry->next;
      gOwnerPool.Free(entry);
      if (row->owners && !row->owners->next) --gSharedRows;
      return;
    }
  }
}

RowSlot* SlotAt(const VarData* data, int64_t index) {
  return static_cast<RowSlot*>(
      ElementAddress(data, static_cast<int32_t>(index)));
}

// A new row for [slot] of [owner]: untyped, one dimension less, then the
// owner's type and string flag.
VarData* NewRow(VarData* owner, int32_t slot) {
  VarData* row = NewVarData();
  // This one reference belongs to the slot; ReleaseElements or StoreRow gives it up.
  row->refcount = 1;
  // Dims and type are set before the owner entry exists, so neither change climbs back into an
  // owner that is still filling its slots.
  RaiseDims(row, owner->dims - 1);
  if (owner->type != kTypeUnknown) SpreadType(row, owner->type);
  row->isString = owner->isString;
  AddOwner(row, owner, slot);
  return row;
}

// Gives the elements [from, to), which lie in the buffer, their first
// value.
void InitElements(VarData* data, int64_t from, int64_t to) {
  // Needs dims, type, minIndex and buffer in their final state, since they decide both the address
  // and the kind of element.
  if (from >= to) return;
  if (data->dims > 1) {
    for (int64_t i = from; i < to; ++i) {
      RowSlot* slot = SlotAt(data, i);
      slot->row = NewRow(data, static_cast<int32_t>(i));
      slot->offset = 0;
    }
    return;
  }
  std::memset(ElementAddress(data, static_cast<int32_t>(from)), 0,
              static_cast<size_t>(to - from) * StrideOf(data));
  if (data->type != kTypeStruct) return;
  for (int64_t i = from; i < to; ++i) {
    *static_cast<MemberList**>(ElementAddress(data, static_cast<int32_t>(i))) =
        NewMemberList();
  }
}

// Releases what the elements [from, to) hold.
void ReleaseElements(VarData* data, int64_t from, int64_t to) {
  if (from >= to) return;
  if (data->dims > 1) {
    for (int64_t i = from; i < to; ++i) {
      RowSlot* slot = SlotAt(data, i);
      // The entry goes first because the release may free the row; a row still held elsewhere must
      // no longer name this storage as owner.
      RemoveOwner(slot->row, data, static_cast<int32_t>(i));
      ReleaseVarData(slot->row);
      slot->row = nullptr;
    }
    return;
  }
  if (data->type != kTypeStruct) return;
  for (int64_t i = from; i < to; ++i) {
    MemberList** list = static_cast<MemberList**>(
        ElementAddress(data, static_cast<int32_t>(i)));
    FreeMemberList(*list);
    *list = nullptr;
  }
}

// Keeps the low 32 bits, so 2147483647 + 1 becomes -2147483648.
int32_t Wrap(int64_t index) {
  return static_cast<int32_t>(static_cast<uint32_t>(index));
}

}  // namespace

size_t values::LiveOwnerCount() { return gOwnerPool.Live(); }

void values::FreeStorageContents(VarData* data) {
  if (data->dims == 0) {
    if (data->type == kTypeStruct && data->value.members) {
      FreeMemberList(data->value.members);
    }
  } else if (data->value.buffer) {
    // Rows and member lists must go before the block that holds the only pointers to them here.
    // Dims, type and minIndex survive.
    ReleaseElements(data, data->minIndex,
                    static_cast<int64_t>(data->minIndex) + data->count);
    FreeBlock(data);
  }
  data->value.buffer = nullptr;
  data->count = 0;
}

void Ensure(VarData* data, int32_t start, uint32_t count, bool shrink) {
  // Growing at the end into spare room: the usual case when filling by
  // index.
  if (!shrink && data->value.buffer && start >= data->minIndex) {
    const int64_t end = static_cast<int64_t>(data->minIndex) + data->count;
    const int64_t hi = static_cast<int64_t>(start) + count;
    if (hi <= end) return;
    if (hi - data->minIndex + data->headroom <= data->capacity) {
      data->count = static_cast<uint32_t>(hi - data->minIndex);
      InitElements(data, end, hi);
      return;
    }
  }
  const size_t stride = StrideOf(data);
  const bool hasBuffer = data->value.buffer != nullptr;
  const int64_t curLo = data->minIndex;
  const int64_t curHi = curLo + data->count;
  const int64_t lo = start;
  const int64_t hi = lo + count;
  const int64_t newLo = shrink ? lo : std::min(lo, curLo);
  const int64_t newHi = shrink ? hi : std::max(hi, curHi);
  const int64_t needed = newHi - newLo;
  if (hasBuffer && newLo == curLo && newHi == curHi) return;
  if (!hasBuffer && needed == 0) return;
  if (needed > kMaxElements ||
      static_cast<uint64_t>(needed) * stride > SIZE_MAX / 2 ||
      newHi - 1 > INT32_MAX) {
    ShowFatalError(kMsgOutOfMemory);
  }
  if (shrink && hasBuffer) {
    ReleaseElements(data, curLo, std::min(curHi, newLo));
    ReleaseElements(data, std::max(curLo, newHi), curHi);
  }
  int64_t keepLo = std::max(curLo, newLo);
  int64_t keepHi = std::min(curHi, newHi);
  if (!hasBuffer || keepLo > keepHi) keepLo = keepHi = newLo;

  char* block = BlockOf(data);
  const int64_t allocLo = curLo - data->headroom;
  const int64_t allocHi = allocLo + data->capacity;
  const bool fits = hasBuffer && newLo >= allocLo && newHi <= allocHi;
  const bool wasteful = shrink && data->capacity > 2 * needed + 16;
  if (fits && !wasteful) {
    data->headroom = static_cast<uint32_t>(newLo - allocLo);
    data->value.buffer = block + static_cast<size_t>(data->headroom) * stride;
  } else {
    // Geometric growth, the spare room on the side that grew.
    int64_t capacity = needed;
    if (!shrink && hasBuffer) {
      capacity = std::max(needed, 2 * static_cast<int64_t>(data->capacity));
      if (capacity > kMaxElements ||
          static_cast<uint64_t>(capacity) * stride > SIZE_MAX / 2) {
        capacity = needed;
      }
    }
    const int64_t extra = capacity - needed;
    const bool front = newLo < curLo;
    const bool back = newHi > curHi;
    const int64_t headroom = front ? (back ? extra / 2 : extra) : 0;
    char* fresh = static_cast<char*>(
        AllocateOrDie(static_cast<size_t>(capacity) * stride));
    if (keepHi > keepLo) {
      std::memcpy(
          fresh + static_cast<size_t>(headroom + keepLo - newLo) * stride,
          static_cast<char*>(data->value.buffer) +
              static_cast<size_t>(keepLo - curLo) * stride,
          static_cast<size_t>(keepHi - keepLo) * stride);
    }
    std::free(block);
    data->value.buffer = fresh + static_cast<size_t>(headroom) * stride;
    data->headroom = static_cast<uint32_t>(headroom);
    data->capacity = static_cast<uint32_t>(capacity);
  }
  data->minIndex = static_cast<int32_t>(newLo);
  data->count = static_cast<uint32_t>(needed);
  InitElements(data, newLo, keepLo);
  InitElements(data, std::max(keepHi, newLo), newHi);
}

namespace {

// Makes the untyped scalar storage [data] a one-dimensional byte array of
// [count] bytes, from index 0, and returns its buffer.
uint8_t* MakeBytes(VarData* data, uint32_t count) {
  data->type = kTypeByte;
  data->elemsize = kElementSize[kTypeByte];
  data->dims = 1;
  data->value.buffer = AllocateOrDie(count);
  data->minIndex = 0;
  data->count = count;
  data->headroom = 0;
  data->capacity = count;
  return static_cast<uint8_t*>(data->value.buffer);
}

}  // namespace

void MakeByteArray(VarData* data, const void* bytes, uint32_t count) {
  std::memcpy(MakeBytes(data, count), bytes, count);
}

void MakeTextArray(VarData* data, const void* text, uint32_t length) {
  uint8_t* buffer = MakeBytes(data, length + 1);
  if (length) std::memcpy(buffer, text, length);
  buffer[length] = 0;
  data->isString = 1;
}

ArrayPlace Resolve(Var* var) {
  VarData* data = var->data;
  int32_t index = var->index;
  if (IsElementHandle(var)) {
    EnsureIndex(data, index);
    // For more dimensions the handle means the slot's row, seen from the offset stored with it.
    if (data->dims <= 1) return {data, index};  // grown just now
    RowSlot* slot = SlotAt(data, index);
    data = slot->row;
    index = slot->offset;
  }
  if (data->dims >= 1 && data->value.buffer) EnsureIndex(data, index);
  return {data, index};
}

bool ElementOf(Var* dst, Var* src, bool asElement, int32_t offset) {
  if (asElement && EffectiveDims(src) == 0 &&
      !RaiseDims(src->data, src->data->dims + 1)) {
    return false;
  }
  ArrayPlace place =
      IsElementHandle(src) ? Resolve(src) : ArrayPlace{src->data, src->index};
  if (EffectiveDims(src) >= 1) {
    place.index = Wrap(static_cast<int64_t>(place.index) + offset);
    EnsureIndex(place.data, place.index);
  }
  RetainVarData(place.data);
  if (dst->data) ReleaseVarData(dst->data);
  dst->data = place.data;
  dst->index = place.index;
  dst->flags = asElement ? kVarElement : 0;
  dst->isLiteral = 0;
  return true;
}

namespace {

void RaiseChecked(VarData* data, int n);

void RaiseOneStep(VarData* data) {
  const int from = data->dims;
  if (from == 0) {
    if (data->type == kTypeStruct && data->value.members) {
      FreeMemberList(data->value.members);
    }
    data->value.buffer = nullptr;
    data->dims = 1;
    data->minIndex = 0;
    data->count = 0;
    data->headroom = 0;
    data->capacity = 0;
    Ensure(data, 0, 1, false);
  } else if (from == 1) {
    // The former elements are not kept: each becomes a new row.
    const bool hadBuffer = data->value.buffer != nullptr;
    const int64_t lo = data->minIndex;
    const int64_t hi = lo + data->count;
    ReleaseElements(data, lo, hi);
    FreeBlock(data);
    data->dims = 2;
    if (hadBuffer) {
      data->value.buffer = AllocateOrDie(data->count * sizeof(RowSlot));
      data->capacity = data->count;
      InitElements(data, lo, hi);
    }
  } else {
    data->dims = static_cast<uint8_t>(from + 1);
    if (data->value.buffer) {
      for (uint32_t i = 0; i < data->count; ++i) {
        RaiseChecked(static_cast<RowSlot*>(data->value.buffer)[i].row, from);
      }
    }
  }
  for (OwnerEntry* owner = data->owners; owner; owner = owner->next) {
    RaiseChecked(owner->owner, data->dims + 1);
  }
}

// A raise already found to fit.
void RaiseChecked(VarData* data, int n) {
  while (data->dims < n) RaiseOneStep(data);
}

// Whether raising [data] to [n] keeps every storage that moves with it
// within kMaxDims. A raise moves the whole tree it belongs to (its rows, and
// each owner, a dimension above its row, with that owner's other rows) by
// the same step, so the deepest storage of that tree decides. Walked only
// when a raise is pending, which visits those rows anyway.
bool RaiseFits(VarData* data, int n) {
  if (n > kMaxDims) return false;
  if (!data->owners && data->dims <= 1) return true;
  const int step = n - data->dims;
  if (gSharedRows == 0) {
    const VarData* root = data;
    while (root->owners) root = root->owners->owner;
    return root->dims + step <= kMaxDims;
  }
  std::unordered_set<const VarData*> seen{data};
  std::vector<const VarData*> pending{data};
  while (!pending.empty()) {
    const VarData* at = pending.back();
    pending.pop_back();
    if (at->dims + step > kMaxDims) return false;
    auto visit = [&](const VarData* next) {
      if (next && seen.insert(next).second) pending.push_back(next);
    };
    for (const OwnerEntry* e = at->owners; e; e = e->next) visit(e->owner);
    if (at->dims > 1 && at->value.buffer) {
      const RowSlot* slots = static_cast<const RowSlot*>(at->value.buffer);
      for (uint32_t i = 0; i < at->count; ++i) visit(slots[i].row);
    }
  }
  return true;
}

}  // namespace

size_t SharedRowCount() { return gSharedRows; }

bool RaiseDims(VarData* data, int n) {
  if (data->dims >= n) return true;
  if (!RaiseFits(data, n)) return false;
  RaiseChecked(data, n);
  return true;
}

void SpreadType(VarData* data, uint8_t type) {
  if (data->type == type || data->type != kTypeUnknown) return;
  // Set before the recursion, so that a call coming back through owners or rows returns at the
  // first test.
  data->type = type;
  data->elemsize = kElementSize[type];
  for (OwnerEntry* owner = data->owners; owner; owner = owner->next) {
    SpreadType(owner->owner, type);
  }
  if (data->dims == 0) {
    if (type == kTypeStruct) data->value.members = NewMemberList();
    return;
  }
  if (!data->value.buffer) return;
  // BlockOf can't find the old block here, since the stride already follows the new type while the
  // headroom was laid out in single bytes.
  if (data->dims == 1) {
    // Untyped elements are single zero bytes: a new buffer of the new
    // stride with the same room around it.
    std::free(static_cast<char*>(data->value.buffer) - data->headroom);
    const size_t stride = StrideOf(data);
    char* block = static_cast<char*>(AllocateOrDie(data->capacity * stride));
    data->value.buffer = block + static_cast<size_t>(data->headroom) * stride;
    InitElements(data, data->minIndex,
                 static_cast<int64_t>(data->minIndex) + data->count);
    return;
  }
  for (uint32_t i = 0; i < data->count; ++i) {
    SpreadType(static_cast<RowSlot*>(data->value.buffer)[i].row, type);
  }
}

// For more than one dimension only. The pointer holds until the buffer next moves, which any
// growth can cause.
RowSlot* RowSlotAt(VarData* data, int32_t slot) {
  EnsureIndex(data, slot);
  return SlotAt(data, slot);
}

void FillByteRows(VarData* data, const std::string_view* texts,
                  uint32_t count) {
  FreeStorageContents(data);
  if (count == 0) return;
  data->value.buffer = AllocateOrDie(count * sizeof(RowSlot));
  data->minIndex = 0;
  data->count = count;
  data->headroom = 0;
  data->capacity = count;
  for (uint32_t k = 0; k < count; ++k) {
    VarData* row = NewVarData();
    row->refcount = 1;
    row->type = kTypeByte;
    row->elemsize = kElementSize[kTypeByte];
    row->dims = 1;
    row->isString = data->isString;
    if (!texts[k].empty()) {
      const auto size = static_cast<uint32_t>(texts[k].size());
      row->value.buffer = AllocateOrDie(size);
      std::memcpy(row->value.buffer, texts[k].data(), size);
      row->count = size;
      row->capacity = size;
    }
    AddOwner(row, data, static_cast<int32_t>(k));
    static_cast<RowSlot*>(data->value.buffer)[k] = {row, 0};
  }
}

void StoreRow(VarData* data, int32_t slot, VarData* row, int32_t rowOffset) {
  RowSlot* target = RowSlotAt(data, slot);
  VarData* old = target->row;
  // New before old, so that storing the row already there never drops its last reference; its
  // owner entry is doubled, then one copy removed. The row's dims and type are taken as they are.
  RetainVarData(row);
  AddOwner(row, data, slot);
  target->row = row;
  target->offset = rowOffset;
  RemoveOwner(old, data, slot);
  ReleaseVarData(old);
}

void ClearArray(VarData* data) {
  if (data->dims == 0) return;
  FreeStorageContents(data);
}

int32_t GetSpan(Var* var, int32_t* min) {
  if (EffectiveDims(var) == 0) {
    *min = 0;
    return -1;
  }
  ArrayPlace place = Resolve(var);
  // Index 3 in an array of 10 elements from 0 gives the span -3 .. 6. A null array at index 0
  // gives 0 .. -1.
  const int64_t lo = static_cast<int64_t>(place.data->minIndex) - place.index;
  *min = Wrap(lo);
  return Wrap(lo + place.data->count - 1);
}

void SetSpan(Var* var, int32_t min, int32_t max) {
  if (EffectiveDims(var) == 0) return;
  ArrayPlace place = Resolve(var);
  const int64_t count = max >= min ? static_cast<int64_t>(max) - min + 1 : 0;
  // -2^31 .. 2^31 - 1 is one element more than a storage holds.
  if (count > kMaxElements) ShowFatalError(kMsgOutOfMemory);
  Ensure(place.data, Wrap(static_cast<int64_t>(place.index) + min),
         static_cast<uint32_t>(count), true);
}

bool WriteBytes(Var* var, const void* bytes, uint32_t count, int32_t offset) {
  if (EffectiveDims(var) != 1) return false;
  ArrayPlace place = Resolve(var);
  VarData* data = place.data;
  if (data->dims != 1 || data->type == kTypeStruct) return false;
  // Nothing is copied, yet Resolve may already have grown the array.
  if (count == 0) return true;
  const int32_t start = Wrap(static_cast<int64_t>(place.index) + offset);
  // May move the buffer, so the address is taken afterwards and [bytes] must not point into this
  // array.
  Ensure(data, start, count, false);
  std::memcpy(ElementAddress(data, start), bytes,
              static_cast<size_t>(count) * data->elemsize);
  if (data->isString) KeepTerminated(data);
  return true;
}

// Elements must be single bytes, as lengths count both. From index 2 of 6 bytes at most 4 are
// taken; without a zero among them the result is not terminated. The pointer refers to the buffer
// itself, not a copy.
const uint8_t* StringBytes(const ArrayPlace& from, uint32_t* length) {
  *length = 0;
  if (!ContainsIndex(from.data, from.index)) return nullptr;
  const uint8_t* bytes =
      static_cast<const uint8_t*>(ElementAddress(from.data, from.index));
  uint32_t available = static_cast<uint32_t>(
      from.data->minIndex + static_cast<int64_t>(from.data->count) -
      from.index);
  const void* zero = std::memchr(bytes, 0, available);
  *length =
      zero
          ? static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - bytes) + 1
          : available;
  return bytes;
}

void KeepTerminated(VarData* data) {
  if (data->dims != 1 || data->type != kTypeByte) return;
  if (data->count != 0 &&
      static_cast<uint8_t*>(data->value.buffer)[data->count - 1] == 0) {
    return;
  }
  // The added element is zeroed by Ensure, which makes it the terminator; an empty or null byte
  // array becomes a single zero byte.
  Ensure(data, data->minIndex, data->count + 1, false);
}
