// Literal text to values: numbers, number lists, strings, characters.
#include <cmath>
#include <cstring>
#include <limits>

#include "values_test_support.h"

namespace {

// Feeds literal texts to ParseLiteral and ParseLiteralN and checks the value, its type and shape,
// and where reading stopped. Four tables, for numbers, refused texts, number lists and quoted
// texts, each drive one parameterized test, and plain tests cover infinities, single characters,
// length bounds and assignment to typed variables. The boolean argument says whether the literal
// must fill the whole text; with false, parsing stops behind it and end points there.
struct NumberCase {
  const char* text;
  uint8_t type;
  double value;
  size_t consumed;  // characters up to the end of the literal
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.text; }

// A number is read both as an integer and as a float, and the reading that uses more characters
// wins, with a tie going to the integer. So "12.0" is a float, 4 characters against 2, while "017"
// ties at 3 and is octal 15. Decimal and octal values clamp, but hex wraps: 0x100000005 leaves 5.
// At most 32 hex digits are taken, so the final 2 of the longest row stays unread, at 34
// characters.
const NumberCase kNumbers[] = {
    {"12", kTypeInt, 12, 2},
    {"12.0", kTypeFloat, 12, 4},
    {"0x1F", kTypeInt, 31, 4},
    {"0X1f", kTypeInt, 31, 4},
    {"017", kTypeInt, 15, 3},
    {"1e3", kTypeFloat, 1000, 3},
    {"1E+2", kTypeFloat, 100, 4},
    {"1e", kTypeInt, 1, 1},  // no exponent digits: a tie, so an int
    {"5.", kTypeFloat, 5, 2},
    {".5", kTypeFloat, 0.5, 2},
    {"-7", kTypeInt, -7, 2},
    {"+7", kTypeInt, 7, 2},
    {" \t\r\n42", kTypeInt, 42, 6},
    // Octal stops at 8, the float reading does not: the longer wins.
    {"08", kTypeFloat, 8, 2},
    {"019", kTypeFloat, 19, 3},
    // 0x without a digit: the integer reading is empty, strtod reads "0".
    {"0x", kTypeFloat, 0, 1},
    {"0xg", kTypeFloat, 0, 1},
    // Clamping to the 32-bit range.
    {"2147483647", kTypeInt, 2147483647, 10},
    {"2147483648", kTypeInt, 2147483647, 10},
    {"99999999999999999999", kTypeInt, 2147483647, 20},
    {"-2147483648", kTypeInt, -2147483648.0, 11},
    {"-2147483649", kTypeInt, -2147483648.0, 11},
    {"037777777777", kTypeInt, 2147483647, 12},
    // Hex digits accumulate modulo 2^32.
    {"0xFFFFFFFF", kTypeInt, -1, 10},
    {"0x100000005", kTypeInt, 5, 11},
    {"0x11111111111111111111111111111111", kTypeInt, 0x11111111, 34},
    {"0x111111111111111111111111111111112", kTypeInt, 0x11111111, 34},
    {"12abc", kTypeInt, 12, 2},
    {"3.25)", kTypeFloat, 3.25, 4},
};

class NumberTest : public ValuesTest,
                   public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberTest, ParsesAsSpecified) {
  const NumberCase& c = GetParam();
  Var* v = Temp();
  const char* end = nullptr;
  // Partial mode, because rows such as "12abc" have text left over after the number.
  ASSERT_TRUE(ParseLiteral(v, &context_, c.text, false, &end));
  EXPECT_EQ(TypeOf(v), c.type);
  EXPECT_EQ(EffectiveDims(v), 0);
  if (c.type == kTypeInt) {
    EXPECT_EQ(GetInt(v), static_cast<int32_t>(c.value));
  } else {
    EXPECT_DOUBLE_EQ(GetFloat(v), c.value);
  }
  // Leading white space counts as consumed: four blanks and "42" make 6.
  EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed);
}

INSTANTIATE_TEST_SUITE_P(Literals, NumberTest, ::testing::ValuesIn(kNumbers));

// Texts that are no literal at all, in either mode.
const char* const kNotLiterals[] = {
    "",     "   ",   "abc",  "-",     "+",    ".",      "e5",      "{}",
    "{ }",  "{1,2",  "{1,}", "{1 2}", "{,1}", "{a}",    "{1;2}",   "''",
    "'abc", "\"abc", "`abc", "\"a\\", "'\\",  "\"\\\"", "{\"a\"}",
};

class NotLiteralTest : public ValuesTest,
                       public ::testing::WithParamInterface<const char*> {};

TEST_P(NotLiteralTest, IsRefusedAndAssignsNothing) {
  Var* v = G("v");
  // Gives v a known value first, so that a refused text which still stored something would show.
  NewIntVar(v, 9);
  v->flags = 1;
  const char* end = nullptr;
  EXPECT_FALSE(ParseLiteral(v, &context_, GetParam(), false, &end));
  EXPECT_FALSE(ParseLiteral(v, &context_, GetParam(), true, &end));
  EXPECT_EQ(TypeOf(v), kTypeInt);
  EXPECT_EQ(GetInt(v), 9);
  // Refusal is an answer and not an error: the return value alone reports it, and no message is
  // raised.
  EXPECT_TRUE(errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Literals, NotLiteralTest,
                         ::testing::ValuesIn(kNotLiterals));

TEST_F(ValuesTest, HugeExponentsGiveInfinityAndZero) {
  Var* v = Temp();
  // An exponent beyond the range of a double is still a valid literal, giving infinity or, when
  // too small, zero.
  ASSERT_TRUE(ParseLiteral(v, &context_, "1e999", true, nullptr));
  EXPECT_EQ(GetFloat(v), std::numeric_limits<double>::infinity());
  ASSERT_TRUE(ParseLiteral(v, &context_, "-1e999", true, nullptr));
  EXPECT_EQ(GetFloat(v), -std::numeric_limits<double>::infinity());
  ASSERT_TRUE(ParseLiteral(v, &context_, "1e-999", true, nullptr));
  EXPECT_EQ(GetFloat(v), 0.0);
}

struct ListCase {
  const char* text;
  uint8_t type;
  std::vector<double> elements;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.text; }

// One float among the elements makes the whole array float, wherever it stands: {1, 2.5, 3} stores
// 1.0, 2.5 and 3.0.
const ListCase kLists[] = {
    {"{1, 2, 3}", kTypeInt, {1, 2, 3}},
    {"{7}", kTypeInt, {7}},
    {"{ 0x10 ,017 , -4 }", kTypeInt, {16, 15, -4}},
    {"{1, 2.5, 3}", kTypeFloat, {1, 2.5, 3}},
    {"{0.5,1}", kTypeFloat, {0.5, 1}},
    {"{\n1,\r\n2\t}", kTypeInt, {1, 2}},
    {"{1e2, 3}", kTypeFloat, {100, 3}},
};

class ListTest : public ValuesTest,
                 public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListTest, MakesAZeroBasedArray) {
  const ListCase& c = GetParam();
  Var* v = Temp();
  const char* end = nullptr;
  ASSERT_TRUE(ParseLiteral(v, &context_, c.text, true, &end));
  EXPECT_EQ(end, c.text + std::strlen(c.text));
  EXPECT_EQ(TypeOf(v), c.type);
  ASSERT_EQ(EffectiveDims(v), 1);
  // Starts at 1, so the check for 0 below proves that GetSpan wrote it.
  int32_t min = 1;
  // The span is the highest index, one less than the element count: {7} gives 0.
  EXPECT_EQ(GetSpan(v, &min), static_cast<int32_t>(c.elements.size()) - 1);
  EXPECT_EQ(min, 0);
  for (size_t k = 0; k < c.elements.size(); ++k) {
    EXPECT_DOUBLE_EQ(GetFloatElement(v, static_cast<int32_t>(k)), c.elements[k])
        << k;
  }
  EXPECT_EQ(v->data->isString, 0);
}

INSTANTIATE_TEST_SUITE_P(Literals, ListTest, ::testing::ValuesIn(kLists));

struct QuotedCase {
  const char* text;
  // Held as ints, so a byte such as 255 is compared as 255 and not as a negative char.
  std::vector<int> bytes;  // the array's bytes (terminator included)
  bool isString;
};

void PrintTo(const QuotedCase& c, std::ostream* os) { *os << c.text; }

// Double quotes and backquotes add a terminator and mark the array as a string; single quotes do
// neither. Octal example: \1234 takes 123, which is 64 + 16 + 3 = 83, and then '4' as a character.
// When a third digit would pass 255, the byte is 0 and that digit stands for itself, so \777
// stores 0 and '7'.
const QuotedCase kQuoted[] = {
    {"\"hello\"", {'h', 'e', 'l', 'l', 'o', 0}, true},
    {"\"A\"", {65, 0}, true},
    {"\"\"", {0}, true},
    {"'AB'", {65, 66}, false},
    {"\"\\a\\b\\f\\n\\r\\t\\v\"", {7, 8, 12, 10, 13, 9, 11, 0}, true},
    {"\"\\x41\\x4a\"", {0x41, 0x4a, 0}, true},
    {"\"\\X41B\"", {0x41, 'B', 0}, true},  // two hex digits at most
    {"\"\\x7\"", {7, 0}, true},
    {"\"\\xG\"", {0, 'G', 0}, true},  // no hex digit: 0
    {"\"\\101\\0\"", {65, 0, 0}, true},
    {"\"\\1234\"", {83, '4', 0}, true},  // three octal digits at most
    {"\"\\377\"", {255, 0}, true},
    {"\"\\400\"", {0, '0', 0}, true},  // 256 would exceed 255
    {"\"\\777\"", {0, '7', 0}, true},
    {"\"\\q\\\\\\\"\\'\"", {'q', '\\', '"', '\'', 0}, true},
    {"\"it's\"", {'i', 't', '\'', 's', 0}, true},
    {"'\"x'", {'"', 'x'}, false},
    {"`a\\n\"b`", {'a', '\\', 'n', '"', 'b', 0}, true},  // no escapes
    {"\"two\nlines\"", {'t', 'w', 'o', '\n', 'l', 'i', 'n', 'e', 's', 0}, true},
};

class QuotedTest : public ValuesTest,
                   public ::testing::WithParamInterface<QuotedCase> {};

TEST_P(QuotedTest, StoresOneByteEach) {
  const QuotedCase& c = GetParam();
  Var* v = Temp();
  const char* end = nullptr;
  ASSERT_TRUE(ParseLiteral(v, &context_, c.text, true, &end));
  EXPECT_EQ(end, c.text + std::strlen(c.text));
  EXPECT_EQ(TypeOf(v), kTypeByte);
  ASSERT_EQ(EffectiveDims(v), 1);
  EXPECT_EQ(v->data->minIndex, 0);
  EXPECT_EQ(StorageBytes(v), c.bytes);
  EXPECT_EQ(v->data->isString != 0, c.isString);
}

INSTANTIATE_TEST_SUITE_P(Literals, QuotedTest, ::testing::ValuesIn(kQuoted));

TEST_F(ValuesTest, OneCharacterIsAByteScalar) {
  // One character in single quotes is a scalar, where "A" in double quotes is an array of 65 and
  // 0. An escape counts as one character, and '\xff' reads as 255, not -1.
  const struct {
    const char* text;
    int byte;
  } cases[] = {{"'A'", 65},
               {"'\\n'", 10},
               {"'\\''", 39},
               {"'\\xff'", 255},
               {"'\\0'", 0}};
  for (const auto& c : cases) {
    Var* v = Temp();
    ASSERT_TRUE(ParseLiteral(v, &context_, c.text, true, nullptr)) << c.text;
    EXPECT_EQ(TypeOf(v), kTypeByte) << c.text;
    EXPECT_EQ(EffectiveDims(v), 0) << c.text;
    EXPECT_EQ(GetInt(v), c.byte) << c.text;
  }
}

TEST_F(ValuesTest, WholeTextRefusesTrailingCharacters) {
  const char* const texts[] = {"12 ", "12abc", "\"a\"b", "'a' ", "{1} x"};
  for (const char* text : texts) {
    Var* v = Temp();
    const char* end = nullptr;
    EXPECT_FALSE(ParseLiteral(v, &context_, text, true, &end)) << text;
    // v started without storage, so null data shows that the refusal came before any assignment.
    EXPECT_EQ(v->data, nullptr) << text;  // nothing assigned
    EXPECT_TRUE(ParseLiteral(v, &context_, text, false, &end)) << text;
    // The same text passes in partial mode, with end on the first character that doesn't belong to
    // the literal.
    EXPECT_NE(*end, '\0') << text;
  }
}

TEST_F(ValuesTest, LengthBoundsTheText) {
  Var* v = Temp();
  const char* end = nullptr;
  const char text[] = "12345";
  ASSERT_TRUE(ParseLiteralN(v, &context_, text, 3, true, &end));
  EXPECT_EQ(GetInt(v), 123);
  EXPECT_EQ(end, text + 3);
  // A quote closed only beyond the length is missing.
  EXPECT_FALSE(ParseLiteralN(v, &context_, "\"abc\"", 4, false, &end));
  // An embedded zero ends the text like the length does.
  const char zero[] =
      "7\0"
      "8";
  // The length covers the zero and the 8, yet whole-text mode accepts the 7, since the zero counts
  // as the end.
  ASSERT_TRUE(ParseLiteralN(v, &context_, zero, 3, true, &end));
  EXPECT_EQ(GetInt(v), 7);
  // The zero comes before the closing quote, so the string is unterminated.
  EXPECT_FALSE(ParseLiteralN(v, &context_, "\"a\0b\"", 5, false, &end));
  // A hex prefix cut by the length has no digits.
  Var* w = Temp();
  const char* hex = "0x1";
  // With the 1 cut off, the integer reading is empty and the float reading takes just "0", hence a
  // float and one character consumed.
  ASSERT_TRUE(ParseLiteralN(w, &context_, hex, 2, false, &end));
  EXPECT_EQ(TypeOf(w), kTypeFloat);
  EXPECT_EQ(end, hex + 1);
}

// Buffers ending exactly at the literal: under ASan any read past them
// shows.
TEST_F(ValuesTest, NeverReadsPastTheLength) {
  const char* const texts[] = {"0x",     "1e+",   "\"ab\\", "'\\x",
                               "{1, 2,", "\"\\1", "12.",    "`ab"};
  for (const char* text : texts) {
    size_t length = std::strlen(text);
    // The copy has no terminating zero. Parsing the string constant directly would hide a read one
    // byte too far, because its terminator is still valid memory.
    std::vector<char> exact(text, text + length);
    Var* v = Temp();
    // The outcome doesn't matter here, since some of these texts parse and others don't; what
    // counts is which bytes are read.
    ParseLiteralN(v, &context_, exact.data(), exact.size(), false, nullptr);
  }
}

TEST_F(ValuesTest, LiteralIsAssignedKeepingANumbersType) {
  Var* x = G("x");
  ASSERT_TRUE(ParseLiteral(x, &context_, "5", true, nullptr));
  // x is already an int, so 2.5 is truncated to 2 as in an ordinary assignment. The undefined y
  // below takes the literal's own type.
  ASSERT_TRUE(ParseLiteral(x, &context_, "2.5", true, nullptr));
  EXPECT_EQ(TypeOf(x), kTypeInt);
  EXPECT_EQ(GetInt(x), 2);
  Var* y = G("y");
  ASSERT_TRUE(ParseLiteral(y, &context_, "2.5", true, nullptr));
  EXPECT_EQ(TypeOf(y), kTypeFloat);
}

}  // namespace
