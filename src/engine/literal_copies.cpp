// A few copies of string literals kept between calls.
#include "engine/literal_copies.h"

#include <cstdint>
#include <cstring>

#include "values/array_span.h"
#include "values/var.h"

namespace {

struct KeptCopy {
  const Var* literal;
  Var* copy;
};

constexpr int kKept = 16;
KeptCopy g_kept[kKept];
int g_next = 0;  // the entry to reuse when all are taken

// Storage of the copy's own that nobody else sees, still a string from
// index 0 as the copy was made.
bool Exclusive(const Var* copy) {
  const VarData* data = copy->data;
  return copy->flags == 0 && copy->index == 0 && !copy->isLiteral && data &&
         data->refcount == 1 && !data->owners && data->dims == 1 &&
         data->type == kTypeByte && data->isString && data->minIndex == 0 &&
         data->value.buffer;
}

// The copy holds exactly what a new copy of [literal] would.
bool HoldsText(Var* literal, const Var* copy) {
  const VarData* data = copy->data;
  const VarData* text = literal->data;
  if (!IsElementHandle(literal) && text->dims == 1 &&
      literal->index == text->minIndex && text->count == data->count &&
      text->value.buffer && text->count &&
      static_cast<const uint8_t*>(text->value.buffer)[text->count - 1] == 0 &&
      !std::memchr(text->value.buffer, 0, text->count - 1)) {
    // A literal that is its text and terminator and nothing more, the
    // usual kind: compared whole.
    return std::memcmp(data->value.buffer, text->value.buffer, data->count) ==
           0;
  }
  uint32_t length = 0;
  const uint8_t* bytes = StringBytes(Resolve(literal), &length);
  if (!bytes) {
    return data->count == 1 &&
           *static_cast<const uint8_t*>(data->value.buffer) == 0;
  }
  return data->count == length &&
         std::memcmp(data->value.buffer, bytes, length) == 0;
}

}  // namespace

Var* LiteralCopy(Context* context, Var* literal) {
  for (KeptCopy& kept : g_kept) {
    if (kept.literal != literal || !kept.copy) continue;
    Var* copy = kept.copy;
    kept = KeptCopy{};
    // The literal's record may since have been freed and another made in
    // its place: the text decides.
    if (Exclusive(copy) && HoldsText(literal, copy)) return copy;
    ReleaseVar(copy);
    break;
  }
  Var* copy = NewVar();
  InitVar(copy, kTypeUnknown, 0);
  if (!CopyString(copy, context, literal)) {
    ReleaseVar(copy);
    return nullptr;
  }
  return copy;
}

bool KeepLiteralCopy(Var* literal, Var* copy) {
  if (!Exclusive(copy)) return false;
  KeptCopy& slot = g_kept[g_next];
  g_next = (g_next + 1) % kKept;
  if (slot.copy) ReleaseVar(slot.copy);
  slot = KeptCopy{literal, copy};
  return true;
}

bool IsUntouchedCopy(Var* literal, const Var* copy) {
  return Exclusive(copy) && HoldsText(literal, copy);
}

void FlushLiteralCopies() {
  for (KeptCopy& kept : g_kept) {
    if (kept.copy) ReleaseVar(kept.copy);
    kept = KeptCopy{};
  }
}
