// Names hashed and compared with ASCII letters folded, eight bytes at a
// time: a name table looks each name up at least once, and a byte at a time
// the folding costs more than the table does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace folded {

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;

// Every byte 'A' to 'Z' of [bytes] made lower case; any other byte, those
// from 0x80 included, stays as it is.
inline uint64_t FoldWord(uint64_t bytes) {
  const uint64_t low = bytes & ~kHighBits;
  // The high bit of each byte of the sums tells low >= 'A', low > 'Z'; no
  // sum carries into the next byte.
  const uint64_t fromA = low + (0x80 - 'A') * kOnes;
  const uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;
  const uint64_t upper = fromA & ~pastZ & ~bytes & kHighBits;
  return bytes | (upper >> 2);
}

// The high bit of the first zero byte of [bytes] (and maybe of later
// ones), or 0 when there is none.
inline uint64_t ZeroBytes(uint64_t bytes) {
  return (bytes - kOnes) & ~bytes & kHighBits;
}

// Eight bytes as one little-endian word.
inline uint64_t Load8(const char* p) {
  uint64_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes;
}

// The [n] (below 8) bytes at [p] in the low bytes of a word, the rest 0.
inline uint64_t LoadPart(const char* p, size_t n) {
  uint64_t bytes = 0;
  unsigned shift = 0;
  if (n & 4) {
    uint32_t four;
    std::memcpy(&four, p, sizeof four);
    bytes = four;
    p += 4;
    shift = 32;
  }
  if (n & 2) {
    uint16_t two;
    std::memcpy(&two, p, sizeof two);
    bytes |= uint64_t{two} << shift;
    p += 2;
    shift += 16;
  }
  if (n & 1) bytes |= uint64_t{static_cast<uint8_t>(*p)} << shift;
  return bytes;
}

constexpr uint64_t kSeed = 0x243f6a8885a308d3u;
constexpr uint64_t kMultiplier = 0x9e3779b97f4a7c15u;

// One more word, folded already, into the hash.
inline uint64_t Step(uint64_t h, uint64_t folded) {
  h = (h ^ folded) * kMultiplier;
  return (h << 31) | (h >> 33);
}

inline uint32_t Finish(uint64_t h, size_t length) {
  h = (h ^ length) * kMultiplier;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

}  // namespace folded

// The hash of [length] bytes of [name] with ASCII letters folded: names
// that are equal in any letter case hash alike.
inline uint32_t FoldedHash(const char* name, size_t length) {
  using namespace folded;
  uint64_t h = kSeed;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) h = Step(h, FoldWord(Load8(name + i)));
  if (i < length) h = Step(h, FoldWord(LoadPart(name + i, length - i)));
  return Finish(h, length);
}

// A text measured as it is hashed.
struct FoldedText {
  uint32_t hash;  // FoldedHash of the text
  size_t length;
  uint64_t head;  // its first eight bytes folded, zero past its end
};

// The text at [text] up to its first zero byte or the end of its [size]
// bytes, whichever comes first.
inline FoldedText FoldedHashWithin(const char* text, size_t size) {
  using namespace folded;
  uint64_t h = kSeed;
  uint64_t head = 0;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t bytes = Load8(text + i);
    if (const uint64_t zero = ZeroBytes(bytes)) {
      const unsigned before = static_cast<unsigned>(__builtin_ctzll(zero)) / 8;
      if (before == 0) return {Finish(h, i), i, head};
      bytes = FoldWord(bytes & (~uint64_t{0} >> (64 - 8 * before)));
      if (i == 0) head = bytes;
      return {Finish(Step(h, bytes), i + before), i + before, head};
    }
    bytes = FoldWord(bytes);
    if (i == 0) head = bytes;
    h = Step(h, bytes);
  }
  size_t end = i;
  while (end < size && text[end]) ++end;
  if (end > i) {
    const uint64_t bytes = FoldWord(LoadPart(text + i, end - i));
    if (i == 0) head = bytes;
    h = Step(h, bytes);
  }
  return {Finish(h, end), end, head};
}

// [length] bytes of [a] and of [b] are equal with ASCII letters folded.
inline bool FoldedEqual(const char* a, const char* b, size_t length) {
  using namespace folded;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    const uint64_t x = Load8(a + i);
    const uint64_t y = Load8(b + i);
    if (x != y && FoldWord(x) != FoldWord(y)) return false;
  }
  if (i == length) return true;
  const uint64_t x = LoadPart(a + i, length - i);
  const uint64_t y = LoadPart(b + i, length - i);
  return x == y || FoldWord(x) == FoldWord(y);
}
