// BLObs: byte arrays read and written field by field through data
// descriptions (BLObGet, BLObPut, BLObSize).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/errors.h"  // ShowFatalError
#include "library/core_functions.h"
#include "library/data_description.h"
#include "library/field_bytes.h"
#include "library/vek_library.h"
#include "values/var.h"

namespace {

// Bytes from the blob's view to its end; a blob reaching the largest index
// has one more than an int holds, which does not fit the result.
int32_t BlobEnd(Var* blob) {
  int32_t min = 0;
  const int32_t max = VekGetSpan(blob, &min);
  if (max == INT32_MAX) ShowFatalError(kMsgOutOfMemory);
  return max >= 0 ? max + 1 : 0;
}

bool Undefined(Var* var) {
  return VekDataType(var) == kTypeUnknown && VekDimension(var) == 0;
}

}  // namespace

// BLObSize(description), BLObSize(blob) or BLObSize(blob, size)
void Lib_BLObSize(Context* vekcontext) {
  Var* a = VekFuncVar(vekcontext, 0);
  if (!a) return;
  const uint32_t argc = VekFuncVarCount(vekcontext);
  if (argc == 1 && VekDimension(a) == 0) {
    uint32_t size = 0;
    if (!DescriptionSize(vekcontext, a, &size)) return;
    VekReturnLong(vekcontext, static_cast<int32_t>(size));
    return;
  }
  if (!VekSetType(vekcontext, a, kTypeByte, 1)) return;
  if (argc > 1) {
    int32_t size = 0;
    if (!NumericArgument(vekcontext, 1, &size)) return;
    if (size < 1) {
      VekLibErrorPrintf(vekcontext, MessageText(kMsgSpanMaximumNegative));
      return;
    }
    VekSetSpan(a, 0, size - 1);
  }
  VekReturnLong(vekcontext, BlobEnd(a));
}

// BLObGet(blob, offset, description)
void Lib_BLObGet(Context* vekcontext) {
  Var* blob = VekFuncVarCheck(vekcontext, 0, VekCheckByteArray);
  if (!blob) return;
  int32_t offset = 0;
  if (!NumericArgument(vekcontext, 1, &offset)) return;
  Var* description = VekFuncVar(vekcontext, 2);
  uint32_t size = 0;
  bool bigEndian = false;
  if (!description || !DescriptionSize(vekcontext, description, &size) ||
      !BigEndianMode(vekcontext, &bigEndian)) {
    return;
  }
  int32_t min = 0;
  const int32_t max = VekGetSpan(blob, &min);
  if (offset < min || int64_t{offset} + size - 1 > max) {
    VekLibErrorPrintf(vekcontext, MessageText(kMsgBlobTooSmall));
    return;
  }
  const void* bytes = size ? VekElementPtr(blob, offset) : nullptr;
  Var* result = VekCreateVar(kTypeUnknown, 0);
  if (!GetField(vekcontext, result, bytes, description, bigEndian)) {
    VekDestroyVar(result);
    return;
  }
  VekReturnVar(vekcontext, result, VekReturnOwned);
}

// BLObPut(blob, offset, value, description) or BLObPut(blob, value,
// description): the value goes in at the offset (the blob's end by
// default) and the result is where the next field would start.
void Lib_BLObPut(Context* vekcontext) {
  Var* blob = VekFuncVar(vekcontext, 0);
  if (!blob) return;
  const bool wasUndefined = Undefined(blob);
  if (wasUndefined) {
    if (!VekSetType(vekcontext, blob, kTypeByte, 1)) return;
  } else if (!VekFuncVarCheck(vekcontext, 0, VekCheckByteArray)) {
    return;
  }
  const uint32_t argc = VekFuncVarCount(vekcontext);
  int32_t offset = 0;
  if (argc == 4) {
    if (!NumericArgument(vekcontext, 1, &offset)) return;
  } else if (!wasUndefined) {
    offset = BlobEnd(blob);
  }
  Var* value = VekFuncVar(vekcontext, argc - 2);
  Var* description = VekFuncVar(vekcontext, argc - 1);
  uint32_t size = 0;
  bool bigEndian = false;
  if (!value || !description ||
      !DescriptionSize(vekcontext, description, &size) ||
      !BigEndianMode(vekcontext, &bigEndian)) {
    return;
  }
  // The result is where the next field starts, so it must be an int too.
  const int64_t end = int64_t{offset} + size;
  if (end > INT32_MAX) {
    VekLibErrorPrintf(vekcontext, MessageText(kMsgBlobTooSmall));
    return;
  }
  if (size) {
    int32_t min = 0;
    const int32_t max = VekGetSpan(blob, &min);
    const int32_t last = static_cast<int32_t>(end - 1);
    if (offset < min || last > max) {
      VekSetSpan(blob, std::min(min, offset), std::max(max, last));
    }
    // Bytes a field leaves alone (the end of a FLOAT80) keep their value.
    FieldBytes field(size);
    std::memcpy(field.data(), VekElementPtr(blob, offset), size);
    if (!PutField(vekcontext, field.data(), size, description, value,
                  bigEndian)) {
      return;
    }
    VekPutBytes(blob, field.data(), offset, size);
  }
  VekReturnLong(vekcontext, static_cast<int32_t>(end));
}
