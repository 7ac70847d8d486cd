// memmove and memcpy for the Windows program. Under Wine the C runtime's
// memcpy calls memmove, which picks a copier through two more calls: many
// times the cost of the few bytes a script's strings and sort elements
// mostly are. Both copy overlapping blocks correctly.
// Built without builtins (see CMakeLists.txt): every load and store here
// is spelled out, so none becomes a call of these functions.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace {

typedef uint32_t __attribute__((may_alias, aligned(1))) Word;
typedef uint16_t __attribute__((may_alias, aligned(1))) Half;

// Fewer than 16 bytes, every load made before any store, so the two
// blocks may overlap either way.
inline void CopyShort(unsigned char* d, const unsigned char* s, size_t n) {
  if (n >= 8) {
    const __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
    const __m128i tail =
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + n - 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), head);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + n - 8), tail);
  } else if (n >= 4) {
    const uint32_t head = *reinterpret_cast<const Word*>(s);
    const uint32_t tail = *reinterpret_cast<const Word*>(s + n - 4);
    *reinterpret_cast<Word*>(d) = head;
    *reinterpret_cast<Word*>(d + n - 4) = tail;
  } else if (n >= 2) {
    const uint16_t head = *reinterpret_cast<const Half*>(s);
    const uint16_t tail = *reinterpret_cast<const Half*>(s + n - 2);
    *reinterpret_cast<Half*>(d) = head;
    *reinterpret_cast<Half*>(d + n - 2) = tail;
  } else if (n == 1) {
    *d = *s;
  }
}

inline void Copy16(unsigned char* d, const unsigned char* s) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
}

}  // namespace

extern "C" void* memmove(void* dest, const void* src, size_t n) {
  unsigned char* d = static_cast<unsigned char*>(dest);
  const unsigned char* s = static_cast<const unsigned char*>(src);
  if (reinterpret_cast<uintptr_t>(d) - reinterpret_cast<uintptr_t>(s) >= n) {
    // dest below src, or apart: front to back. A block of 16 read before
    // it is written never reaches source bytes still to be read.
    for (; n >= 16; n -= 16, d += 16, s += 16) Copy16(d, s);
    CopyShort(d, s, n);
  } else {
    // dest inside the source: back to front.
    for (; n >= 16;) {
      n -= 16;
      Copy16(d + n, s + n);
    }
    CopyShort(d, s, n);
  }
  return dest;
}

extern "C" void* memcpy(void* dest, const void* src, size_t n) {
  return memmove(dest, src, n);
}
