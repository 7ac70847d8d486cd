// Arrays: views, element handles, growth at both ends, dimensions, rows and
// their owners, type spreading, spans and raw byte writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "values/var.h"

// A storage and an index in it.
struct ArrayPlace {
  VarData* data;
  int32_t index;
};

// Bytes per buffer element: a row slot for dims > 1, a member-list
// reference for an array of structures, else the element size.
inline size_t StrideOf(const VarData* data) {
  if (data->dims > 1) return sizeof(RowSlot);
  if (data->type == kTypeStruct) return sizeof(MemberList*);
  return data->elemsize;
}

// Address of element [index], which must lie inside the buffer.
inline void* ElementAddress(const VarData* data, int32_t index) {
  return static_cast<char*>(data->value.buffer) +
         static_cast<size_t>(static_cast<int64_t>(index) - data->minIndex) *
             StrideOf(data);
}

inline bool ContainsIndex(const VarData* data, int32_t index) {
  return data->value.buffer != nullptr && index >= data->minIndex &&
         static_cast<int64_t>(index) - data->minIndex < data->count;
}

// Makes the untyped scalar storage [data] a one-dimensional byte array of
// the [count] (at least 1) bytes at [bytes], from index 0.
void MakeByteArray(VarData* data, const void* bytes, uint32_t count);
// The same, marked a string, of the [length] (below UINT32_MAX) bytes at
// [text] and a zero byte after them.
void MakeTextArray(VarData* data, const void* text, uint32_t length);

// Makes the buffer cover [start] .. [start] + [count] - 1; with [shrink]
// it is cut down to exactly that range. New elements are zero (structures
// get empty member lists, rows new untyped rows).
void Ensure(VarData* data, int32_t start, uint32_t count, bool shrink);

// Grows the buffer to include [index] (the common case costs a compare).
inline void EnsureIndex(VarData* data, int32_t index) {
  if (!ContainsIndex(data, index)) Ensure(data, index, 1, false);
}

// For an element handle: its storage grown to include it, or for dims > 1
// its row and offset. A resulting storage with a buffer is grown to include
// the resulting index; a null array stays null.
ArrayPlace Resolve(Var* var);

// Makes [dst] a new handle onto [src] at [offset]: an element handle with
// [asElement] (indexing a scalar first raises it to an array), a view
// handle without. [dst] may be empty; what it held is released. False, with
// [dst] untouched, when the raise would pass kMaxDims.
bool ElementOf(Var* dst, Var* src, bool asElement, int32_t offset);

// The most dimensions a storage holds: dims is a byte.
constexpr int kMaxDims = 255;

// Raises dims one step at a time until it is at least [n]; owners follow.
// False, changing nothing, when [data] or an owner above it would pass
// kMaxDims.
bool RaiseDims(VarData* data, int n);

// Row storages held by two or more slots right now (a raise walks the
// whole tree only while there are any).
size_t SharedRowCount();

// Gives an untyped array tree (and its owners) [type].
void SpreadType(VarData* data, uint8_t type);

// Puts {row, rowOffset} into [slot] of a dims > 1 storage, releasing the
// row that was there.
void StoreRow(VarData* data, int32_t slot, VarData* row, int32_t rowOffset);

// The row slot at [slot], grown to include it.
RowSlot* RowSlotAt(VarData* data, int32_t slot);

// Gives the two-dimensional byte array [data] rows 0 .. [count] - 1
// holding exactly the bytes of [texts] instead of the rows it had; an empty
// text makes an empty row. Each row is allocated once, at its size.
void FillByteRows(VarData* data, const std::string_view* texts, uint32_t count);

// Frees the buffer and what it holds: a null array.
void ClearArray(VarData* data);

// The span seen from the handle's view: returns the largest valid offset
// and stores the smallest in [min]. A scalar has the span 0 .. -1.
int32_t GetSpan(Var* var, int32_t* min);

// Makes the valid offsets from the view exactly [min] .. [max].
void SetSpan(Var* var, int32_t min, int32_t max);

// Copies [count] elements' worth of bytes to offset [offset] from the view,
// growing the array; a string stays terminated. False (nothing written) when
// the handle does not denote a one-dimensional array of numbers.
bool WriteBytes(Var* var, const void* bytes, uint32_t count, int32_t offset);

// The bytes strcpy takes from the byte array at [from]: up to and
// including the first zero byte, never past the buffer. Null (and length
// 0) when the place holds none.
const uint8_t* StringBytes(const ArrayPlace& from, uint32_t* length);

// Appends a zero byte when a string's buffer does not end with one.
void KeepTerminated(VarData* data);
