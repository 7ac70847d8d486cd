#include "winlib/int_array.h"

#include "library/vek_library.h"

Var* NewIntArray(const std::vector<int32_t>& values) {
  Var* array = VekCreateVar(VekTypeInt, 1);
  VekPutBytes(array, values.data(), 0, static_cast<uint32_t>(values.size()));
  return array;
}
