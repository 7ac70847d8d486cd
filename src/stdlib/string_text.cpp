// Byte ranges and texts of array views, and copies that grow the
// destination before they read the source.
#include "stdlib/string_text.h"

#include <cstring>

#include "library/library_interface.h"
#include "values/var.h"

int32_t ElementsFromView(Var* var) {
  if (VekDimension(var) == 0 || VekIsNull(var)) return 0;
  const int32_t max = VekGetSpan(var, nullptr);
  return max >= 0 ? max + 1 : 0;
}

ByteRange ViewBytes(Var* var) {
  const int32_t size = ElementsFromView(var);
  if (size == 0) return {nullptr, 0};
  return {static_cast<uint8_t*>(VekElementPtr(var, 0)), size};
}

std::string_view TextOf(Var* var) {
  const ByteRange bytes = ViewBytes(var);
  // Empty, but still a terminated text the C library can be given.
  if (bytes.size == 0) return {"", 0};
  const char* text = reinterpret_cast<const char*>(bytes.data);
  const void* zero = std::memchr(text, 0, bytes.size);
  const size_t length = zero ? static_cast<const char*>(zero) - text
                             : static_cast<size_t>(bytes.size);
  return {text, length};
}

namespace {

// Makes view + [offset] .. view + [offset] + [count] - 1 exist and returns
// the address of the first.
uint8_t* GrowTo(Var* dest, int32_t offset, int32_t count) {
  VekElementPtr(dest, offset + count - 1);
  return static_cast<uint8_t*>(VekElementPtr(dest, offset));
}

}  // namespace

void CopyBytes(Var* dest, int32_t destOffset, Var* src, int32_t srcOffset,
               int32_t count) {
  if (count <= 0) return;
  GrowTo(dest, destOffset, count);
  const uint8_t* from = static_cast<uint8_t*>(VekElementPtr(src, srcOffset));
  uint8_t* to = static_cast<uint8_t*>(VekElementPtr(dest, destOffset));
  // The last byte goes through VekPutBytes, which keeps a string
  // terminated; it is read before the move may overwrite it.
  const uint8_t last = from[count - 1];
  std::memmove(to, from, static_cast<size_t>(count) - 1);
  VekPutBytes(dest, &last, destOffset + count - 1, 1);
}

void FillBytes(Var* dest, int32_t offset, uint8_t value, int32_t count) {
  if (count <= 0) return;
  std::memset(GrowTo(dest, offset, count), value,
              static_cast<size_t>(count) - 1);
  VekPutBytes(dest, &value, offset + count - 1, 1);
}

Var* NewString(std::string_view text) {
  Var* s = VekCreateVar(kTypeByte, 1);
  VekPutBytes(s, text.data(), 0, static_cast<uint32_t>(text.size()));
  VekPutByteAt(s, 0, static_cast<int32_t>(text.size()));
  VekMarkString(s);
  return s;
}

void ReturnNewString(Context* vekcontext, std::string_view text) {
  VekReturnVar(vekcontext, NewString(text), VekReturnOwned);
}
