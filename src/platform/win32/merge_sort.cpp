// qsort for the Windows program: a merge sort. The C runtime's quicksort
// makes about a quarter more comparisons, and a script's qsort calls a
// script function for each one. This sort compares as the host program's
// C library does, halves first and then their merge, and keeps equal
// elements in order, so both programs sort alike, calls and all.
// Built without builtins (see CMakeLists.txt), as is byte_scan.cpp.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/errors.h"
#include "base/messages.h"

namespace {

using Compare = int (*)(const void*, const void*);

struct Sort {
  size_t size;
  Compare compare;
  char* scratch;  // room for the whole array
};

// Sorts [count] elements at [base]: each half, then their merge through
// the scratch room.
void SortRange(const Sort& sort, char* base, size_t count) {
  if (count <= 1) return;
  const size_t size = sort.size;
  size_t left = count / 2;
  size_t right = count - left;
  char* a = base;
  char* b = base + left * size;
  SortRange(sort, a, left);
  SortRange(sort, b, right);
  char* out = sort.scratch;
  while (left > 0 && right > 0) {
    char** taken = sort.compare(a, b) <= 0 ? &a : &b;
    std::memcpy(out, *taken, size);
    *taken += size;
    --(taken == &a ? left : right);
    out += size;
  }
  // What is left of the right half is in place already.
  if (left > 0) std::memcpy(out, a, left * size);
  std::memcpy(base, sort.scratch, (count - right) * size);
}

}  // namespace

extern "C" void qsort(void* base, size_t count, size_t size, Compare compare) {
  if (count <= 1 || size == 0) return;
  char* scratch = static_cast<char*>(std::malloc(count * size));
  if (!scratch) ShowFatalError(kMsgOutOfMemory);
  SortRange(Sort{size, compare, scratch}, static_cast<char*>(base), count);
  std::free(scratch);
}
