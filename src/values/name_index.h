// An index beside a list of names that keeps its own order: a hash of the
// case-folded name with open addressing, built by the list's owner once the
// list outgrows a short walk, so that a lookup stays O(1) on average however
// many names a table or structure holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/folded_hash.h"

namespace values {

// The folded hash of a zero-terminated name; its length in [length].
inline uint32_t FoldedHashTerminated(const char* name, size_t* length) {
  *length = std::strlen(name);
  return FoldedHash(name, *length);
}

// All zero is an empty index (the records that hold one come zeroed).
struct NameIndex {
  // Lists up to this long are walked; past it their owner builds the index.
  static constexpr uint32_t kBuildAfter = 8;

  struct Slot {
    void* item;  // null: free
    uint32_t hash;
  };
  Slot* slots;
  uint32_t mask;  // slot count - 1
  uint32_t used;

  bool Built() const { return slots != nullptr; }

  // The item under [hash] that [same] accepts, or null.
  template <typename Same>
  void* Find(uint32_t hash, Same same) const {
    for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots[i];
      if (!slot.item) return nullptr;
      if (slot.hash == hash && same(slot.item)) return slot.item;
    }
  }

  // Adds [item] under [hash] without looking for its name: a lookup meets
  // the first item added for a name, as a walk of the list would.
  void Add(uint32_t hash, void* item);

  // Puts [item] in the place of the one [same] accepts, or adds it.
  template <typename Same>
  void Replace(uint32_t hash, void* item, Same same) {
    for (uint32_t i = hash & mask; slots; i = (i + 1) & mask) {
      Slot& slot = slots[i];
      if (!slot.item) break;
      if (slot.hash == hash && same(slot.item)) {
        slot.item = item;
        return;
      }
    }
    Add(hash, item);
  }

  // Frees the slots; the index is empty and unbuilt again.
  void Clear();
};

}  // namespace values
