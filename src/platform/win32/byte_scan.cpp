// memchr and strlen for the Windows program. The C runtime's own look at
// one byte at a time under Wine, and the string functions measure their
// texts with them: a sixth of a string-building script's time. These look
// at 16 bytes at a time. Every load is of an aligned block, which never
// reaches into a page the text does not touch.
// Built without link-time optimization or builtins (see CMakeLists.txt),
// so the compiler neither turns the loops back into calls of themselves
// nor drops the definitions that its own calls need.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace {

// Bit i is set where byte i of the aligned block equals the needle's bytes.
inline unsigned Matches(const unsigned char* block, __m128i needle) {
  __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, needle)));
}

// The aligned block holding [p], and the bits of the bytes before p.
inline const unsigned char* BlockOf(const unsigned char* p, unsigned* before) {
  const unsigned offset = reinterpret_cast<uintptr_t>(p) & 15u;
  *before = (1u << offset) - 1;
  return p - offset;
}

}  // namespace

extern "C" void* memchr(const void* buffer, int c, size_t n) {
  if (n == 0) return nullptr;
  const unsigned char* p = static_cast<const unsigned char*>(buffer);
  const __m128i needle = _mm_set1_epi8(static_cast<char>(c));
  unsigned before;
  const unsigned char* block = BlockOf(p, &before);
  unsigned bits = Matches(block, needle) & ~before;
  // Bytes of the buffer up to the end of the current block.
  size_t covered = static_cast<size_t>(block + 16 - p);
  while (bits == 0) {
    if (covered >= n) return nullptr;
    block += 16;
    covered += 16;
    bits = Matches(block, needle);
  }
  const size_t position = static_cast<size_t>(block + __builtin_ctz(bits) - p);
  return position < n ? const_cast<unsigned char*>(p + position) : nullptr;
}

extern "C" size_t strlen(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const __m128i zero = _mm_setzero_si128();
  unsigned before;
  const unsigned char* block = BlockOf(p, &before);
  unsigned bits = Matches(block, zero) & ~before;
  while (bits == 0) {
    block += 16;
    bits = Matches(block, zero);
  }
  return static_cast<size_t>(block + __builtin_ctz(bits) - p);
}
