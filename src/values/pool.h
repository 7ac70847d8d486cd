// Free-list pools for the small records of the value model, and the
// allocation calls that end the program when memory runs out.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define TAVRO_POOLS_PASS_THROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRO_POOLS_PASS_THROUGH 1
#endif
#endif

namespace values {

// malloc/realloc that never return null: exhaustion is fatal (0003).
void* AllocateOrDie(size_t size);
void* ZeroAllocateOrDie(size_t size);
void* ReallocateOrDie(void* block, size_t size);

// Records come zeroed from a free list refilled in blocks; freed records
// go back to it, so steady-state use costs no malloc. Under AddressSanitizer
// every record is its own allocation, so leaks and stale pointers show.
template <typename T>
class Pool {
 public:
  T* Allocate() {
    ++live_;
#ifdef TAVRO_POOLS_PASS_THROUGH
    return static_cast<T*>(ZeroAllocateOrDie(sizeof(T)));
#else
    if (!free_) Refill();
    Slot* slot = free_;
    free_ = slot->next;
    std::memset(static_cast<void*>(slot), 0, sizeof(T));
    return reinterpret_cast<T*>(slot);
#endif
  }

  void Free(T* record) {
    --live_;
#ifdef TAVRO_POOLS_PASS_THROUGH
    std::free(record);
#else
    Slot* slot = reinterpret_cast<Slot*>(record);
    slot->next = free_;
    free_ = slot;
#endif
  }

  // Records handed out and not yet freed.
  size_t Live() const { return live_; }

 private:
  union Slot {
    Slot* next;
    alignas(T) unsigned char bytes[sizeof(T)];
  };
  static constexpr size_t kBlockRecords = 256;

  void Refill() {
    // Blocks are kept for the life of the process; the records recycle.
    Slot* block =
        static_cast<Slot*>(AllocateOrDie(sizeof(Slot) * kBlockRecords));
    for (size_t i = 0; i < kBlockRecords; ++i) {
      block[i].next = i + 1 < kBlockRecords ? &block[i + 1] : free_;
    }
    free_ = block;
  }

  Slot* free_ = nullptr;
  size_t live_ = 0;
};

}  // namespace values
