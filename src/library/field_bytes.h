// Room for one field of a data description, built apart from where it
// goes: on the stack for the usual sizes, on the heap beyond.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "values/pool.h"

// A field is built here before it goes where it belongs, so that reading
// the value can never see a blob move under it, and raw memory is touched
// only by a guarded copy.
class FieldBytes {
 public:
  explicit FieldBytes(uint32_t size)
      : bytes_(size <= sizeof small_
                   ? small_
                   : static_cast<uint8_t*>(values::AllocateOrDie(size))) {}
  ~FieldBytes() {
    if (bytes_ != small_) std::free(bytes_);
  }
  FieldBytes(const FieldBytes&) = delete;
  FieldBytes& operator=(const FieldBytes&) = delete;
  uint8_t* data() { return bytes_; }

 private:
  uint8_t small_[256];
  uint8_t* bytes_;
};
