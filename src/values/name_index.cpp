// The name index: insertion and growth.
#include "values/name_index.h"

#include <cstdlib>

#include "values/pool.h"

namespace values {

namespace {

void Place(NameIndex::Slot* slots, uint32_t mask, uint32_t hash, void* item) {
  uint32_t i = hash & mask;
  while (slots[i].item) i = (i + 1) & mask;
  slots[i].item = item;
  slots[i].hash = hash;
}

}  // namespace

void NameIndex::Add(uint32_t hash, void* item) {
  // At most three quarters full: probes stay short, and a large index
  // takes fewer cache lines than a sparser one.
  if (!slots || (used + 1) * 4 > (mask + 1) * 3) {
    uint32_t count = slots ? (mask + 1) * 2 : 32;
    auto* grown = static_cast<Slot*>(ZeroAllocateOrDie(count * sizeof(Slot)));
    for (uint32_t i = 0; slots && i <= mask; i++) {
      if (slots[i].item) Place(grown, count - 1, slots[i].hash, slots[i].item);
    }
    std::free(slots);
    slots = grown;
    mask = count - 1;
  }
  Place(slots, mask, hash, item);
  ++used;
}

void NameIndex::Clear() {
  std::free(slots);
  slots = nullptr;
  mask = 0;
  used = 0;
}

}  // namespace values
