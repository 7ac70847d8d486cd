// The character classes: the exact bits the tests return, the entry for
// end-of-file, and the ASCII and case conversions.
#include <string>

#include "library_test_support.h"

namespace {

class CtypeTest : public LibraryTest {
 protected:
  // The character goes through an int variable, so negative values and values above 255 reach the
  // function as they are.
  int32_t Class(const char* function, int32_t c) {
    Var* v = Temp();
    NewIntVar(v, c);
    return CallInt(function, {v});
  }
};

// Also used for the conversions, where result is the converted character instead of a class bit.
struct ClassCase {
  const char* function;
  int32_t c;
  int32_t result;
};

TEST_F(CtypeTest, ClassTestsReturnTheirBits) {
  // The result is the bit of the class that matched and not just 1: isalnum gives 32 for a digit,
  // 64 for upper case and 128 for lower case. isxdigit has its own bit, 16, even for digits. For
  // 256 + '7' the low 8 bits are 55, which is '7' again.
  const ClassCase cases[] = {
      {"isdigit", '7', 32},
      {"isupper", 'A', 64},
      {"islower", 'a', 128},
      {"isupper", 'a', 0},
      {"isspace", -1, 0},
      {"isascii", 200, 0},
      {"isascii", 127, 1},
      {"isascii", -1, 0},
      {"isalnum", '5', 32},
      {"isalnum", 'Q', 64},
      {"isalnum", 'q', 128},
      {"isalnum", '_', 0},
      {"isalpha", 'Z', 64},
      {"isalpha", 'z', 128},
      {"isalpha", '0', 0},
      {"isxdigit", 'f', 16},
      {"isxdigit", 'F', 16},
      {"isxdigit", '9', 16},
      {"isxdigit", 'g', 0},
      {"isspace", ' ', 2},
      {"isspace", '\t', 2},
      {"isspace", '\r', 2},
      {"isspace", 14, 0},
      {"ispunct", '!', 4},
      {"ispunct", '~', 4},
      {"ispunct", ' ', 0},
      {"ispunct", 'a', 0},
      {"isprint", ' ', 8},
      {"isprint", '~', 8},
      {"isprint", 127, 0},
      {"iscntrl", 0, 1},
      {"iscntrl", 31, 1},
      {"iscntrl", 127, 1},
      {"iscntrl", ' ', 0},
      {"isgraph", '!', 1},
      {"isgraph", ' ', 0},
      {"isgraph", '\n', 0},
      // Above ASCII nothing has a class, and 255 reads the end-of-file
      // entry; only the low 8 bits of c count.
      {"isalpha", 0xE9, 0},
      {"isprint", 0xA0, 0},
      {"isspace", 255, 0},
      {"isdigit", 256 + '7', 32},
  };
  for (const ClassCase& c : cases) {
    EXPECT_EQ(Class(c.function, c.c), c.result)
        << c.function << "(" << c.c << ")";
  }
}

TEST_F(CtypeTest, EveryAsciiCharacterHasTheBitsOfItsClasses) {
  for (int c = 0; c < 128; ++c) {
    // The expected classes come from plain ASCII ranges, not from the C library, so the test does
    // not depend on the host's locale.
    const bool digit = c >= '0' && c <= '9';
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    const bool printable = c >= 32 && c <= 126;
    EXPECT_EQ(Class("isdigit", c), digit ? 32 : 0) << c;
    EXPECT_EQ(Class("isupper", c), upper ? 64 : 0) << c;
    EXPECT_EQ(Class("islower", c), lower ? 128 : 0) << c;
    EXPECT_EQ(Class("isprint", c), printable ? 8 : 0) << c;
    // Punctuation is what remains of the 95 printable characters without the space, the 10 digits
    // and the 52 letters: 32 characters.
    EXPECT_EQ(Class("ispunct", c),
              printable && c != ' ' && !digit && !upper && !lower ? 4 : 0)
        << c;
  }
}

TEST_F(CtypeTest, Conversions) {
  // toascii keeps the low 7 bits, so 200 becomes 200 - 128 = 72 and -1 becomes 127. '[' and '{'
  // follow 'Z' and 'z' directly and check the upper ends of the ranges. Characters above ASCII and
  // -1 pass unchanged.
  const ClassCase cases[] = {
      {"toascii", 200, 72},  {"toascii", -1, 127},  {"tolower", 'A', 'a'},
      {"tolower", 'Z', 'z'}, {"tolower", '[', '['}, {"tolower", 0xC9, 0xC9},
      {"toupper", 'a', 'A'}, {"toupper", 'z', 'Z'}, {"toupper", '{', '{'},
      {"toupper", -1, -1},
  };
  for (const ClassCase& c : cases) {
    EXPECT_EQ(Class(c.function, c.c), c.result)
        << c.function << "(" << c.c << ")";
  }
}

TEST_F(CtypeTest, AFloatIsReadAsIntAndAStringFails) {
  // 55.9 is cut to 55, the code of '7', so the digit bit comes back.
  EXPECT_EQ(CallInt("isdigit", {Lit("55.9")}), 32);
  // A string is refused even when it holds one digit: the call yields no value and reports the
  // parameter.
  CallResult r = Call("isdigit", {Lit("\"7\"")});
  EXPECT_EQ(r.value, nullptr);
  EXPECT_EQ(errors(),
            "5002: Error with parameter 1 in function \"isdigit\": Must not "
            "be an array.|");
}

}  // namespace
