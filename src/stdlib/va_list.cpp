// Encoding and reading the va_list value.
#include "stdlib/va_list.h"

#include <cstring>

#include "base/context.h"
#include "library/vek_library.h"
#include "values/var.h"

namespace {

// Keeps only the low 32 bits of the address, so the result can be compared with another context's
// reference but not turned back into a pointer.
uint32_t ContextReference(const Context* context) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(context));
}

void PutU32(uint8_t* bytes, uint32_t n) {
  // Shifting fixes the byte order whatever the host uses: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(n >> (8 * i));
}

uint32_t GetU32(const uint8_t* bytes) {
  uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | bytes[i];
  return n;
}

}  // namespace

void EncodeVaList(const Context* context, uint32_t first,
                  uint8_t bytes[kVaListSize]) {
  PutU32(bytes, ContextReference(context));
  PutU32(bytes + 4, first);
}

bool HasVaListShape(Var* var) {
  if (VekDataType(var) != kTypeByte || VekDimension(var) != 1) return false;
  int32_t min = 0;
  return VekGetSpan(var, &min) >= kVaListSize - 1;
}

bool DecodeVaList(Context* vekcontext, Var* var, VaList* out) {
  // The shape check must come first, because the reads below take eight bytes from the view.
  if (!HasVaListShape(var)) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(VekArrayPtr(var));
  const uint32_t reference = GetU32(bytes);
  // Walks outward from the reading call and compares references without following the stored one;
  // [out] is written only on a match.
  for (Context* c = vekcontext; c; c = c->parent) {
    if (ContextReference(c) == reference) {
      out->context = c;
      out->first = GetU32(bytes + 4);
      return true;
    }
  }
  return false;
}

Var* VaListArgument(Context* vekcontext, const VaList& list, uint32_t k) {
  const uint64_t number = uint64_t{list.first} + k;
  if (number >= VekFuncVarCount(list.context)) {
    VekLibErrorPrintf(vekcontext, MessageText(kMsgNotInVaList));
    return nullptr;
  }
  return VekFuncVar(list.context, static_cast<uint32_t>(number));
}
