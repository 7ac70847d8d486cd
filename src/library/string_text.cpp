// Byte ranges and texts of array views, and copies that grow the
// destination before they read the source. These run once or more per
// string function call, so they resolve a view once and work on the
// storage directly instead of going through an element lookup per step.
#include "library/string_text.h"

#include <cstring>

#include "base/errors.h"
#include "base/messages.h"
#include "library/library_interface.h"
#include "library/quick_arguments.h"
#include "values/array_span.h"
#include "values/var.h"

namespace {

// The storage and view index of an array handle (a row for an element of a
// multi-dimensional array); null storage for a scalar or a null array.
ArrayPlace ArrayOf(Var* var) {
  if (!var->data || EffectiveDims(var) == 0) return {nullptr, 0};
  const ArrayPlace place = Resolve(var);
  if (!place.data->value.buffer) return {nullptr, 0};
  return place;
}

// Elements of [place]'s storage from its index to the end. A view seen
// from below index 0 can reach past what a script's int counts; such a
// range cannot be measured and ends as out of memory.
int32_t ElementsFrom(ArrayPlace place) {
  const int64_t n =
      int64_t{place.data->minIndex} + place.data->count - place.index;
  if (n > INT32_MAX) ShowFatalError(kMsgOutOfMemory);
  return n > 0 ? static_cast<int32_t>(n) : 0;
}

// Makes [offset] .. [offset] + [count] - 1 from [dest]'s view exist and
// returns the storage and the index of the first. A range past the
// largest index does not fit any array.
ArrayPlace GrowTo(Var* dest, int32_t offset, int64_t count) {
  // A view inside a one-dimensional array is its own place: nothing to
  // resolve.
  const VarData* data = dest->data;
  ArrayPlace place = !IsElementHandle(dest) && data->dims == 1 &&
                             ContainsIndex(data, dest->index)
                         ? ArrayPlace{dest->data, dest->index}
                         : Resolve(dest);
  const int64_t first = int64_t{place.index} + offset;
  if (first + count - 1 > INT32_MAX) ShowFatalError(kMsgOutOfMemory);
  place.index = static_cast<int32_t>(first);
  // Mostly the range is there already (a destination used again).
  if (!ContainsIndex(place.data, place.index) ||
      !ContainsIndex(place.data, static_cast<int32_t>(first + count - 1))) {
    Ensure(place.data, place.index, static_cast<uint32_t>(count), false);
  }
  return place;
}

// The [count] bytes from [offset] past [dest]'s view when a
// one-dimensional array holds them already (a destination used again):
// written there without growing or resolving. Null for any other case.
[[gnu::always_inline]] inline uint8_t* BytesInPlace(Var* dest, int32_t offset,
                                                    int64_t count) {
  if (!IsPlainByteView(dest)) return nullptr;
  const VarData* data = dest->data;
  const int64_t at = int64_t{dest->index} - data->minIndex + offset;
  if (at + count > data->count) return nullptr;
  return static_cast<uint8_t*>(data->value.buffer) + at;
}

// After bytes written: a string still ends with its zero byte.
[[gnu::always_inline]] inline void KeepEnded(VarData* data) {
  if (data->isString &&
      static_cast<const uint8_t*>(data->value.buffer)[data->count - 1] != 0) {
    KeepTerminated(data);
  }
}

uint8_t* BytesAt(ArrayPlace place) {
  return static_cast<uint8_t*>(ElementAddress(place.data, place.index));
}

// Where [count] bytes from [offset] past [dest]'s view are written: in
// place when the array holds them already, else in [dest] grown to hold
// them. The storage written is left in [written].
[[gnu::always_inline]] inline uint8_t* WritableBytes(Var* dest, int32_t offset,
                                                     int64_t count,
                                                     VarData** written) {
  if (uint8_t* bytes = BytesInPlace(dest, offset, count)) {
    *written = dest->data;
    return bytes;
  }
  const ArrayPlace to = GrowTo(dest, offset, count);
  *written = to.data;
  return BytesAt(to);
}

// The usual case, a view of a one-dimensional byte array inside its
// buffer, needs no resolving; false for any other.
[[gnu::always_inline]] inline bool QuickView(const Var* var, ByteRange* out) {
  const VarData* data = var->data;
  if (!data || IsElementHandle(var) || data->dims != 1 ||
      data->type != kTypeByte || !ContainsIndex(data, var->index)) {
    return false;
  }
  const int64_t at = int64_t{var->index} - data->minIndex;
  const int64_t size = int64_t{data->count} - at;
  if (size > INT32_MAX) return false;
  *out = {static_cast<uint8_t*>(data->value.buffer) + at,
          static_cast<int32_t>(size)};
  return true;
}

// The address of the byte [offset] past [src]'s view, which must exist.
uint8_t* SourceBytes(Var* src, int32_t offset = 0) {
  ByteRange from;
  if (QuickView(src, &from)) return from.data + offset;
  ArrayPlace place = Resolve(src);
  place.index += offset;
  return BytesAt(place);
}

}  // namespace

int32_t ElementsFromView(Var* var) {
  const ArrayPlace place = ArrayOf(var);
  return place.data ? ElementsFrom(place) : 0;
}

ByteRange ViewBytes(Var* var) {
  ByteRange quick;
  if (QuickView(var, &quick)) return quick;
  const ArrayPlace place = ArrayOf(var);
  if (!place.data || place.data->dims != 1 || place.data->type != kTypeByte) {
    return {nullptr, 0};
  }
  const int32_t size = ElementsFrom(place);
  return {size ? BytesAt(place) : nullptr, size};
}

bool StringBytesAsTheyLie(const Var* var, ByteRange* out) {
  const VarData* data = var->data;
  if (!data) return false;
  int32_t index = var->index;
  if (IsElementHandle(var)) {
    // A row of a two-dimensional array, read without growing it.
    if (data->dims != 2 || !ContainsIndex(data, index)) return false;
    const RowSlot* slot =
        static_cast<const RowSlot*>(ElementAddress(data, index));
    data = slot->row;
    index = slot->offset;
  }
  if (data->dims != 1 || data->type != kTypeByte || !data->isString ||
      !ContainsIndex(data, index)) {
    return false;
  }
  auto* bytes = static_cast<uint8_t*>(data->value.buffer);
  if (bytes[data->count - 1] != 0) return false;
  const int64_t at = int64_t{index} - data->minIndex;
  const int64_t size = int64_t{data->count} - at;
  if (size > INT32_MAX) return false;
  *out = {bytes + at, static_cast<int32_t>(size)};
  return true;
}

std::string_view TextOf(Var* var) {
  ByteRange bytes;
  if (!QuickView(var, &bytes)) bytes = ViewBytes(var);
  // Empty, but still a terminated text the C library can be given.
  if (bytes.size == 0) return {"", 0};
  const char* text = reinterpret_cast<const char*>(bytes.data);
  const void* zero = std::memchr(text, 0, bytes.size);
  const size_t length = zero ? static_cast<const char*>(zero) - text
                             : static_cast<size_t>(bytes.size);
  return {text, length};
}

void CopyBytes(Var* dest, int32_t destOffset, Var* src, int32_t srcOffset,
               int32_t count) {
  if (count <= 0) return;
  VarData* written;
  uint8_t* bytes = WritableBytes(dest, destOffset, count, &written);
  // Only now the source's address: the growth may have moved a buffer the
  // two share.
  std::memmove(bytes, SourceBytes(src, srcOffset), static_cast<size_t>(count));
  KeepEnded(written);
}

void CopyTerminated(Var* dest, int32_t destOffset, Var* src, int32_t count) {
  // Dest grows to its full length first, so the copy reads the source
  // where it now lies; the bytes go before the zero byte after them, which
  // may lie where a source in the same array still has bytes to give.
  VarData* written;
  uint8_t* bytes =
      WritableBytes(dest, destOffset, int64_t{count} + 1, &written);
  if (count) std::memmove(bytes, SourceBytes(src), static_cast<size_t>(count));
  bytes[count] = 0;
  KeepEnded(written);
}

void PutTerminated(Var* dest, std::string_view text) {
  VarData* written;
  uint8_t* bytes =
      WritableBytes(dest, 0, static_cast<int64_t>(text.size()) + 1, &written);
  if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
  bytes[text.size()] = 0;
  KeepEnded(written);
}

void FillBytes(Var* dest, int32_t offset, uint8_t value, int32_t count) {
  if (count <= 0) return;
  VarData* written;
  uint8_t* bytes = WritableBytes(dest, offset, count, &written);
  std::memset(bytes, value, static_cast<size_t>(count));
  KeepEnded(written);
}

Var* NewString(std::string_view text) {
  // At its final size in one allocation: every line read makes one.
  if (text.size() >= INT32_MAX) ShowFatalError(kMsgOutOfMemory);
  Var* s = VekCreateVar(kTypeUnknown, 0);
  MakeTextArray(s->data, text.data(), static_cast<uint32_t>(text.size()));
  return s;
}

void ReturnNewString(Context* vekcontext, std::string_view text) {
  VekReturnVar(vekcontext, NewString(text), VekReturnOwned);
}

Var* NewTextRows(const std::string_view* texts, uint32_t count) {
  Var* rows = VekCreateVar(kTypeByte, 2);
  FillByteRows(rows->data, texts, count);
  return rows;
}
