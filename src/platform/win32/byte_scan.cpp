// memchr and strlen for the Windows program. The C runtime's own look at
// one byte at a time under Wine, and the string functions measure their
// texts with them: a sixth of a string-building script's time. These look
// at the first 16 bytes, then at 32 at a time. Every load is of an aligned
// block, and a pair of blocks lies within 32 aligned bytes, so no load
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

// The matches from [p] to the end of its aligned block, bit 0 for p
// itself; [block] becomes that block.
inline unsigned FirstMatches(const unsigned char* p, __m128i needle,
                             const unsigned char** block) {
  const unsigned offset = reinterpret_cast<uintptr_t>(p) & 15u;
  *block = p - offset;
  return Matches(*block, needle) >> offset;
}

// Bit i is set where byte i of the 32 aligned bytes at [pair] equals the
// needle's bytes.
inline unsigned PairMatches(const unsigned char* pair, __m128i needle) {
  return Matches(pair, needle) | Matches(pair + 16, needle) << 16;
}

// True when [block] is the second half of 32 aligned bytes: the block
// after it starts a pair.
inline bool EndsPair(const unsigned char* block) {
  return (reinterpret_cast<uintptr_t>(block) & 16u) != 0;
}

// The match of the lowest of [bits] (bit 0 for [at]), or null when that
// lies [left] or more bytes beyond [at].
inline void* Found(const unsigned char* at, unsigned bits, size_t left) {
  const size_t i = __builtin_ctz(bits);
  return i < left ? const_cast<unsigned char*>(at + i) : nullptr;
}

}  // namespace

extern "C" void* memchr(const void* buffer, int c, size_t n) {
  if (n == 0) return nullptr;
  const unsigned char* p = static_cast<const unsigned char*>(buffer);
  const __m128i needle = _mm_set1_epi8(static_cast<char>(c));
  const unsigned char* block;
  const unsigned first = FirstMatches(p, needle, &block);
  if (first) return Found(p, first, n);
  const size_t covered = static_cast<size_t>(block + 16 - p);
  if (covered >= n) return nullptr;
  // From here on only the bytes left from the next block on are counted,
  // so the loop keeps few values and its frame needs no realigning.
  size_t left = n - covered;
  const bool secondHalf = !EndsPair(block);
  block += 16;
  if (secondHalf) {
    const unsigned bits = Matches(block, needle);
    if (bits) return Found(block, bits, left);
    if (left <= 16) return nullptr;
    left -= 16;
    block += 16;
  }
  for (;; block += 32, left -= 32) {
    const unsigned bits = PairMatches(block, needle);
    if (bits) return Found(block, bits, left);
    if (left <= 32) return nullptr;
  }
}

extern "C" size_t strlen(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const __m128i zero = _mm_setzero_si128();
  const unsigned char* block;
  const unsigned first = FirstMatches(p, zero, &block);
  if (first) return __builtin_ctz(first);
  if (!EndsPair(block)) {
    block += 16;
    const unsigned bits = Matches(block, zero);
    if (bits) return static_cast<size_t>(block + __builtin_ctz(bits) - p);
  }
  for (const unsigned char* pair = block + 16;; pair += 32) {
    const unsigned bits = PairMatches(pair, zero);
    if (bits) return static_cast<size_t>(pair + __builtin_ctz(bits) - p);
  }
}
