// The general utilities that need no running script: abs, div and 1702,
// min and max by the language's comparison, number parsing with the end
// handle, rand's range and exit.
#include <string>

#include "library_test_support.h"
#include "values/structure.h"

namespace {

// Calls general library functions through the Call and CallInt helpers, with literals or named
// variables as arguments. Results are judged by value and by type, failures by the captured error
// text and by the state left in top_. Functions that hand back a second result through a variable,
// such as strtol, are checked by reading that variable after the call.
class UtilitiesTest : public LibraryTest {
 protected:
  // Looks the member up without creating it. A missing one records a failure and yields 0, so the
  // caller's comparison still runs without touching null.
  int32_t Member(Var* structure, const char* name) {
    Var* m = FindMember(MemberListOf(structure), name, false, 0, 0);
    EXPECT_NE(m, nullptr) << name;
    return m ? GetInt(m) : 0;
  }
};

TEST_F(UtilitiesTest, AbsReadsAnInt) {
  EXPECT_EQ(CallInt("abs", {Lit("-2.7")}), 2);
  EXPECT_EQ(CallInt("labs", {Lit("-7")}), 7);
  // The literal wraps to INT32_MIN, whose magnitude does not fit in 32 bits, so the result stays
  // negative.
  EXPECT_EQ(CallInt("abs", {Lit("0x80000000")}), INT32_MIN);
}

TEST_F(UtilitiesTest, DivTruncatesTowardZero) {
  // Each row satisfies quot * d + rem = n, with the remainder taking the sign of n: -3 * -2 + 1 =
  // 7.
  struct {
    const char* n;
    const char* d;
    int32_t quot, rem;
  } cases[] = {
      {"7", "-2", -3, 1},
      {"-7", "2", -3, -1},
      {"-7", "-2", 3, -1},
      {"6", "3", 2, 0},
      {"0x80000000", "-1", INT32_MIN, 0},  // wraps instead of trapping
  };
  for (const auto& c : cases) {
    CallResult r = Call("div", {Lit(c.n), Lit(c.d)});
    ASSERT_NE(r.value, nullptr) << c.n << "/" << c.d;
    EXPECT_EQ(TypeOf(r.value), kTypeStruct);
    EXPECT_EQ(Member(r.value, "quot"), c.quot) << c.n << "/" << c.d;
    EXPECT_EQ(Member(r.value, "rem"), c.rem) << c.n << "/" << c.d;
  }
}

TEST_F(UtilitiesTest, DivByZeroReports1702) {
  CallResult r = Call("ldiv", {Lit("7"), Lit("0")});
  EXPECT_EQ(r.value, nullptr);
  EXPECT_EQ(errors(), "1702: Cannot divide by zero.|");
  EXPECT_EQ(top_.state, kStateError);
}

TEST_F(UtilitiesTest, MinAndMaxKeepTheFirstOfEqualValues) {
  // 2 and 2.0 compare equal, so only the type of the result shows which one was kept: the int,
  // which came first.
  CallResult r = Call("min", {Lit("4"), Lit("2"), Lit("2.0")});
  ASSERT_NE(r.value, nullptr);
  EXPECT_EQ(TypeOf(r.value), kTypeInt);
  EXPECT_EQ(GetInt(r.value), 2);
  r = Call("max", {Lit("3"), Lit("7.5"), Lit("2")});
  ASSERT_NE(r.value, nullptr);
  EXPECT_EQ(TypeOf(r.value), kTypeFloat);
  EXPECT_EQ(GetFloat(r.value), 7.5);
  r = Call("max", {Lit("2.0"), Lit("2")});
  EXPECT_EQ(TypeOf(r.value), kTypeFloat);
  EXPECT_EQ(CallInt("max", {Lit("-5")}), -5);
}

TEST_F(UtilitiesTest, MinOfAnUndefinedValueReports1607) {
  Call("min", {Lit("1"), G("nothing")});
  EXPECT_EQ(errors(), "1607: Variable \"nothing\" is undefined.|");
}

TEST_F(UtilitiesTest, AtoiAtolAtof) {
  EXPECT_EQ(CallInt("atoi", {Lit("\"  -42abc\"")}), -42);
  EXPECT_EQ(CallInt("atol", {Lit("\"x1\"")}), 0);
  // Decimal overflow saturates at INT32_MAX; it does not wrap.
  EXPECT_EQ(CallInt("atol", {Lit("\"99999999999\"")}), INT32_MAX);
  CallResult r = Call("atof", {Lit("\"2.5e1x\"")});
  ASSERT_NE(r.value, nullptr);
  EXPECT_EQ(TypeOf(r.value), kTypeFloat);
  EXPECT_EQ(GetFloat(r.value), 25.0);
}

struct StrtolCase {
  const char* text;
  const char* base;  // null: not passed
  int32_t value;
  const char* rest;  // what the end handle reads
};

TEST_F(UtilitiesTest, StrtolValuesAndEnds) {
  // Without a base the prefix decides: 0x means hexadecimal and a leading 0 octal, so 017 is 8 + 7
  // = 15. When no digits follow, as in "0x" or "zz", the value is 0 and the end stays at the start
  // of the text.
  const StrtolCase cases[] = {
      {"\"0x1F\"", nullptr, 31, ""},
      {"\"12ab\"", "10", 12, "ab"},
      {"\" \\t\\n\\r42\"", nullptr, 42, ""},
      {"\"017\"", nullptr, 15, ""},
      {"\"1F\"", "16", 31, ""},
      {"\"0X1fz\"", "16", 31, "z"},
      {"\"-1F\"", "16", -31, ""},
      {"\"-0x10\"", nullptr, -16, ""},
      // Hexadecimal wraps modulo 2^32, as literal numbers do.
      {"\"0x1FFFFFFFF\"", nullptr, -1, ""},
      {"\"0x\"", nullptr, 0, "0x"},
      {"\"zz\"", "16", 0, "zz"},
      {"\"abc\"", nullptr, 0, "abc"},
      {"\"99999999999\"", nullptr, INT32_MAX, ""},
      {"\"101\"", "2", 5, ""},
  };
  for (const StrtolCase& c : cases) {
    Var* end = G("e");
    // Each case uses the same variable, so what the previous one left must go first.
    UndefineVar(end);
    const int32_t value =
        c.base ? CallInt("strtol", {Lit(c.text), end, Lit(c.base)})
               : CallInt("strtol", {Lit(c.text), end});
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(Text(end), c.rest) << c.text;
    EXPECT_EQ(end->data->isString, 1) << c.text;
  }
  EXPECT_EQ(CallInt("strtol", {Lit("\"  77\"")}), 77);
}

TEST_F(UtilitiesTest, TheEndHandleSharesTheParsedString) {
  Var* s = Set("s", "\"12ab\"");
  Var* end = G("e");
  CallInt("strtol", {s, end, Lit("10")});
  // The end handle starts at offset 2 of s, so its element 0 is the 'a' of "12ab".
  SetByteElement(end, 0, 'X');
  EXPECT_EQ(Text(s), "12Xb");
}

TEST_F(UtilitiesTest, Strtod) {
  Var* end = G("e");
  CallResult r = Call("strtod", {Lit("\" 1.5e2rest\""), end});
  ASSERT_NE(r.value, nullptr);
  EXPECT_EQ(GetFloat(r.value), 150.0);
  EXPECT_EQ(Text(end), "rest");
}

TEST_F(UtilitiesTest, RandStaysWithinRandMax) {
  Call("srand", {Lit("1")});
  for (int i = 0; i < 1000; ++i) {
    const int32_t n = CallInt("rand", {});
    // ASSERT ends the test at the first bad number instead of reporting up to a thousand.
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 32767);
  }
  Call("srand", {});  // the default seed needs no argument
  EXPECT_EQ(errors(), "");
}

// The code itself travels with the call's context (the golden tests see
// it as the program's result).
TEST_F(UtilitiesTest, ExitRequestsAnExit) {
  Call("exit", {Lit("3")});
  EXPECT_EQ(top_.state, kStateExit);
  EXPECT_EQ(errors(), "");
}

TEST_F(UtilitiesTest, AbortWithoutAFlagIsAnErrorWithoutAMessage) {
  Call("abort", {});
  // Only the state tells this apart from a normal return, since no text is raised.
  EXPECT_EQ(top_.state, kStateError);
  EXPECT_EQ(errors(), "");
}

}  // namespace
