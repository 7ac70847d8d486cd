// Quick handlers' readers of arguments as they lie, in line: a string or
// an int the handler's check would leave as it is, read without a call.
// Each is false wherever VekPassesAsItLies would be (QuickInt for floats
// too); a false one says only that the general reader must run.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "values/array_span.h"
#include "values/var.h"

// A one-dimensional byte array seen from inside, the storage a quick
// handler reads or writes in place.
[[gnu::always_inline]] inline bool IsPlainByteView(const Var* var) {
  const VarData* data = var->data;
  return data && !IsElementHandle(var) && data->dims == 1 &&
         data->type == kTypeByte && ContainsIndex(data, var->index);
}

// [var] as a string that is marked and ends with its zero byte, in
// storage an int can count.
[[gnu::always_inline]] inline bool IsQuickText(const Var* var) {
  if (!IsPlainByteView(var)) return false;
  const VarData* data = var->data;
  return data->isString && data->count <= INT32_MAX &&
         static_cast<const uint8_t*>(data->value.buffer)[data->count - 1] == 0;
}

// The text of [var] when IsQuickText: the zero byte at the end of its
// storage bounds the measure.
[[gnu::always_inline]] inline std::string_view QuickTextOf(const Var* var) {
  const VarData* data = var->data;
  const char* text = static_cast<const char*>(data->value.buffer) +
                     (int64_t{var->index} - data->minIndex);
  return {text, std::strlen(text)};
}

// The int or byte scalar [var] as an int; floats and everything else are
// left to the general readers.
[[gnu::always_inline]] inline bool QuickInt(const Var* var, int32_t* out) {
  const VarData* data = var->data;
  if (!data || IsElementHandle(var) || data->dims != 0) return false;
  if (data->type == kTypeInt) {
    *out = data->value.i;
    return true;
  }
  if (data->type == kTypeByte) {
    *out = data->value.b;
    return true;
  }
  return false;
}
