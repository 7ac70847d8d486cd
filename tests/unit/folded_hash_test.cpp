// The folded hash and comparison, eight bytes at a time: every length
// around a word's eight bytes, letter case, bytes that do not fold, and a
// text measured as it is hashed within a buffer that may end before its
// zero byte.
#include "base/folded_hash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "values/names.h"

namespace {

// Names of every length up to 24, in lower, upper and mixed case.
struct Spellings {
  std::string lower, upper, mixed;
};

std::vector<Spellings> AllLengths() {
  std::vector<Spellings> all;
  for (size_t n = 0; n <= 24; ++n) {
    Spellings s;
    for (size_t i = 0; i < n; ++i) {
      const char c = static_cast<char>('a' + (i * 7 + n) % 26);
      s.lower += c;
      s.upper += static_cast<char>(c - 'a' + 'A');
      s.mixed += i % 2 ? static_cast<char>(c - 'a' + 'A') : c;
    }
    all.push_back(s);
  }
  return all;
}

TEST(FoldedHashTest, FoldsOnlyTheAsciiLetters) {
  // Each byte against the byte FoldLetter gives, all 256 in one pass.
  for (int start = 0; start < 256; start += 8) {
    char bytes[8];
    char folded[8];
    for (int i = 0; i < 8; ++i) {
      bytes[i] = static_cast<char>(start + i);
      folded[i] = FoldLetter(bytes[i]);
    }
    EXPECT_EQ(folded::FoldWord(folded::Load8(bytes)), folded::Load8(folded))
        << "bytes from " << start;
  }
}

TEST(FoldedHashTest, EveryCaseHashesAndComparesAlike) {
  for (const Spellings& s : AllLengths()) {
    const size_t n = s.lower.size();
    const uint32_t hash = FoldedHash(s.lower.data(), n);
    EXPECT_EQ(FoldedHash(s.upper.data(), n), hash) << s.lower;
    EXPECT_EQ(FoldedHash(s.mixed.data(), n), hash) << s.lower;
    EXPECT_TRUE(FoldedEqual(s.lower.data(), s.mixed.data(), n)) << s.lower;
    EXPECT_TRUE(values::NamesEqual(s.upper.c_str(), n, s.mixed.data(), n));
    if (n == 0) continue;
    // One byte changed anywhere, the first and the last included.
    for (size_t at : {size_t{0}, n / 2, n - 1}) {
      std::string other = s.mixed;
      other[at] = other[at] == 'z' || other[at] == 'Z' ? 'q' : 'z';
      EXPECT_FALSE(FoldedEqual(s.lower.data(), other.data(), n))
          << s.lower << " at " << at;
    }
    // A prefix is another name.
    EXPECT_NE(FoldedHash(s.lower.data(), n - 1), hash) << s.lower;
    EXPECT_FALSE(values::NamesEqual(s.lower.c_str(), n, s.lower.data(), n - 1));
  }
  // Letters and the bytes 0x80 apart from them, or the signs beside them,
  // stay apart.
  EXPECT_FALSE(FoldedEqual("\xc1", "\xe1", 1));
  EXPECT_FALSE(FoldedEqual("abcdefg@", "abcdefg`", 8));
  EXPECT_FALSE(FoldedEqual("abcdefg[", "abcdefg{", 8));
  EXPECT_TRUE(FoldedEqual("\xc3\xa9tendu_X", "\xc3\xa9TENDU_x", 9));
}

TEST(FoldedHashTest, ATextIsMeasuredAsItIsHashed) {
  for (const Spellings& s : AllLengths()) {
    const size_t n = s.lower.size();
    const uint32_t hash = FoldedHash(s.lower.data(), n);
    const uint64_t head = values::FoldedKey(s.lower.data(), n);
    // Ended by its zero byte with more after it, by its zero byte at the
    // end of the buffer, and by the end of the buffer alone.
    const std::string tail = s.mixed + std::string(1, '\0') + "rest of line";
    const std::string ended = s.mixed + std::string(1, '\0');
    for (const std::string* buffer : {&tail, &ended, &s.upper}) {
      const FoldedText text = FoldedHashWithin(buffer->data(), buffer->size());
      EXPECT_EQ(text.length, n) << s.lower;
      EXPECT_EQ(text.hash, hash) << s.lower;
      EXPECT_EQ(text.head, head) << s.lower;
    }
  }
}

}  // namespace
