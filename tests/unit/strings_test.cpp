// The strings and memory library: growing destinations, overlapping copies,
// found positions as handles on the searched storage, the comparison
// length rules, strtok's remembered string, and the argument checks.
#include <string>
#include <vector>

#include "library_test_support.h"

namespace {

// Calls the string and memory functions by name with script values and checks both the returned
// handle and the bytes left in the destination. Bytes builds arrays without a string flag,
// Elements lists an array including its zeros, where Text stops at the first, and OffsetIn turns a
// found position into a distance. Tests keep the array in a global wherever they must look at it
// again after the call.
class StringsTest : public LibraryTest {
 protected:
  // A byte array (no string flag) holding [bytes].
  Var* Bytes(std::initializer_list<int> bytes) {
    Var* v = Temp();
    InitVar(v, kTypeByte, 1);
    int32_t k = 0;
    for (int b : bytes) SetByteElement(v, k++, static_cast<uint8_t>(b));
    return v;
  }

  // Every element from the view to the end of the array.
  static std::vector<int> Elements(Var* v) {
    std::vector<int> out;
    int32_t min = 0;
    const int32_t max = GetSpan(v, &min);
    for (int32_t k = 0; k <= max; ++k) out.push_back(GetByteElement(v, k));
    return out;
  }

  // The offset of a returned handle from [searched]'s view, after checking
  // it shares the storage; -1 for the int 0.
  static int32_t OffsetIn(Var* searched, CallResult r) {
    EXPECT_NE(r.value, nullptr);
    // -2 matches no expected offset, so a call that raised an error cannot pass for "not found",
    // and the null value is not read.
    if (!r.value) return -2;
    if (EffectiveDims(r.value) == 0) {
      EXPECT_EQ(GetInt(r.value), 0);
      return -1;
    }
    EXPECT_EQ(r.value->data, searched->data) << "not the searched storage";
    // Both handles carry an index into the same array, so the difference is relative to the
    // searched view: the comma in "a,b" gives 1.
    return r.value->index - searched->index;
  }
};

TEST_F(StringsTest, StrcatAppendsEverySource) {
  Var* s = Set("s", "\"a\"");
  CallResult r = Call("strcat", {s, Lit("\"b\""), Lit("\"c\""), Lit("\"d\"")});
  EXPECT_EQ(Text(s), "abcd");
  ASSERT_NE(r.value, nullptr);
  EXPECT_EQ(r.value->data, s->data) << "the destination shares its storage";
  // A destination appended to itself reads its own text before growing.
  Call("strcat", {s, s});
  EXPECT_EQ(Text(s), "abcdabcd");
}

TEST_F(StringsTest, StrcpyIntoUndefinedAndLongerText) {
  Var* u = G("u");
  Call("strcpy", {u, Lit("\"hi\"")});
  EXPECT_EQ(Text(u), "hi");
  EXPECT_EQ(u->data->isString, 1);
  Var* h = Set("h", "\"hello\"");
  Call("strcpy", {h, Lit("\"hi\"")});
  // The copy writes h, i and a zero over the first three of six bytes and does not shorten the
  // array, so l, o and the old zero remain behind it.
  EXPECT_EQ(Elements(h), (std::vector<int>{'h', 'i', 0, 'l', 'o', 0}));
  EXPECT_EQ(Text(h), "hi");
}

TEST_F(StringsTest, StrncpyTerminatesAndPads) {
  Var* d = G("d");
  // Unlike in the C function, the count includes a closing zero: 3 leaves room for only two
  // letters of abcdef.
  Call("strncpy", {d, Lit("\"abcdef\""), Lit("3")});
  EXPECT_EQ(Text(d), "ab");
  Var* e = Set("e", "\"wxyz12\"");
  Call("strncpy", {e, Lit("\"a\""), Lit("4")});
  // Padded to four bytes; what lies beyond is kept.
  EXPECT_EQ(Elements(e), (std::vector<int>{'a', 0, 0, 0, '1', '2', 0}));
  Var* f = Set("f", "\"xy\"");
  Call("strncpy", {f, Lit("\"abc\""), Lit("0")});
  EXPECT_EQ(Text(f), "xy") << "a count of 0 writes nothing";
}

TEST_F(StringsTest, CopiesWithinOneArrayBehaveAsMemmove) {
  Var* b = Set("b", "'\\1\\2\\3\\4'");
  // A plain forward loop would read bytes it had just written and give 1, 1, 1, 1; the expected 1,
  // 1, 2, 3 needs the overlapping source read intact.
  Call("memcpy", {View(b, 1), b, Lit("3")});
  EXPECT_EQ(Elements(b), (std::vector<int>{1, 1, 2, 3}));
  Var* c = Set("c", "'\\1\\2\\3\\4'");
  // With no count the copy takes what the source view holds, three bytes from index 1, so the
  // fourth element keeps its old 4.
  Call("memmove", {c, View(c, 1)});
  EXPECT_EQ(Elements(c), (std::vector<int>{2, 3, 4, 4}));
  // The destination grows past the source's end before the copy.
  Var* s = Set("s", "\"abc\"");
  Call("strcpy", {View(s, 1), s});
  EXPECT_EQ(Text(s), "aabc");
}

TEST_F(StringsTest, MemcpyDefaultsToTheSourceAndZerosPastIt) {
  Var* d = G("d");
  Call("memcpy", {d, Bytes({7, 8})});
  EXPECT_EQ(Elements(d), (std::vector<int>{7, 8}));
  EXPECT_EQ(d->data->isString, 0) << "a memcpy destination is not marked";
  Var* e = G("e");
  Call("memcpy", {e, Bytes({7, 8}), Lit("4")});
  EXPECT_EQ(Elements(e), (std::vector<int>{7, 8, 0, 0}));
}

TEST_F(StringsTest, MemsetFillsOrClearsFromTheView) {
  Var* buf = G("buf");
  Call("memset", {buf, Lit("'x'"), Lit("4")});
  EXPECT_EQ(Elements(buf), (std::vector<int>{'x', 'x', 'x', 'x'}));
  Var* b = Set("b", "'\\1\\2\\3\\4'");
  // No count means up to the end of the array, starting at the view, so element 0 keeps its 1.
  Call("memset", {View(b, 1), Lit("0")});
  EXPECT_EQ(Elements(b), (std::vector<int>{1, 0, 0, 0}));
}

// One comparison: the operands and the count are script source text for Lit, and sign is checked
// against only the sign of the result, not its size.
struct CompareCase {
  const char* function;
  const char* a;
  const char* b;
  const char* n;  // null: not passed
  int sign;
};

TEST_F(StringsTest, ComparisonsFollowTheLengthRules) {
  // Without a count memcmp stops at the shorter array, so 1, 2 equals 1, 2, 7. With 5 the missing
  // bytes act as zeros, which makes it less, while 1, 2, 0 still equals 1, 2. Bytes compare
  // unsigned, so 0xff is above 1. memicmp ends at a shared zero byte where memcmp goes on to x and
  // y. Ignoring case puts a before B, though its byte value is higher.
  const CompareCase cases[] = {
      {"memcmp", "'\\1\\2'", "'\\1\\3'", nullptr, -1},
      {"memcmp", "'\\1\\2'", "'\\1\\2\\7'", "5", -1},
      {"memcmp", "'\\1\\2\\7'", "'\\1\\2'", "5", 1},
      {"memcmp", "'\\1\\2'", "'\\1\\2\\7'", nullptr, 0},
      {"memcmp", "'\\1\\2\\0'", "'\\1\\2'", "5", 0},
      {"memcmp", "'\\1\\2'", "'\\1\\2'", "5", 0},
      {"memcmp", "'\\xff\\1'", "'\\1\\1'", nullptr, 1},
      {"memicmp", "'Ab'", "'aB'", nullptr, 0},
      {"memicmp", "'a\\0x'", "'a\\0y'", "3", 0},
      {"memcmp", "'a\\0x'", "'a\\0y'", "3", -1},
      {"strcmp", "\"abc\"", "\"abd\"", nullptr, -1},
      {"strcmp", "\"abc\"", "\"ab\"", nullptr, 1},
      {"strcmp", "\"ab\"", "\"ab\"", nullptr, 0},
      {"strcmp", "\"\\xe9\"", "\"a\"", nullptr, 1},
      {"strncmp", "\"abc\"", "\"abd\"", "2", 0},
      {"strncmp", "\"ab\"", "\"abc\"", "3", -1},
      {"stricmp", "\"HeLLo\"", "\"hello\"", nullptr, 0},
      {"strcmpi", "\"a\"", "\"B\"", nullptr, -1},
      {"strnicmp", "\"ABCx\"", "\"abcy\"", "3", 0},
      {"strncmpi", "\"ABCx\"", "\"abcy\"", "4", -1},
  };
  for (const CompareCase& c : cases) {
    std::string label = std::string(c.function) + " " + c.a + " " + c.b;
    int32_t result = c.n ? CallInt(c.function, {Lit(c.a), Lit(c.b), Lit(c.n)})
                         : CallInt(c.function, {Lit(c.a), Lit(c.b)});
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << label;
  }
  EXPECT_EQ(errors(), "");
}

struct SearchCase {
  const char* function;
  const char* s;
  const char* arg;
  int32_t offset;  // -1: the int 0
};

TEST_F(StringsTest, SearchesReturnHandlesOnTheSearchedStorage) {
  // Searching for 0 differs by direction: strchr answers "not found", while strrchr gives offset
  // 3, the closing zero of "a,b". strpbrk goes by the order of the searched text and not of the
  // set, so "ol" finds the l at 2 in hello. memchr goes on past a zero inside the array.
  const SearchCase cases[] = {
      {"strchr", "\"a,b\"", "','", 1},
      {"strchr", "\"a,b\"", "0", -1},
      {"strchr", "\"a,b\"", "'x'", -1},
      {"strrchr", "\"a,b,c\"", "','", 3},
      {"strrchr", "\"a,b\"", "0", 3},
      {"strstr", "\"hello\"", "\"ll\"", 2},
      {"strstr", "\"hello\"", "\"lo!\"", -1},
      {"strstr", "\"hello\"", "\"\"", 0},
      {"strpbrk", "\"hello\"", "\"ol\"", 2},
      {"strpbrk", "\"hello\"", "\"xyz\"", -1},
      {"memchr", "'ab\\0c'", "'c'", 3},
  };
  for (const SearchCase& c : cases) {
    Var* s = Set("s", c.s);
    EXPECT_EQ(OffsetIn(s, Call(c.function, {s, Lit(c.arg)})), c.offset)
        << c.function << " " << c.s << " " << c.arg;
  }
}

TEST_F(StringsTest, WritingThroughAFoundHandleChangesTheSearchedArray) {
  Var* s = Set("s", "\"a,b\"");
  CallResult r = Call("strchr", {s, Lit("','")});
  ASSERT_NE(r.value, nullptr);
  // The handle is a view into s, so index 0 here is element 1 there.
  SetByteElement(r.value, 0, ';');
  EXPECT_EQ(Text(s), "a;b");
  CallResult rest = Call("strstr", {Lit("\"hello\""), Lit("\"ll\"")});
  EXPECT_EQ(Text(rest.value), "llo");
  EXPECT_EQ(CallInt("strlen", {rest.value}), 3);
}

TEST_F(StringsTest, MemchrCountsLimitTheSearch) {
  Var* raw = Set("raw", "'ab\\0c'");
  EXPECT_EQ(OffsetIn(raw, Call("memchr", {raw, Lit("'c'"), Lit("3")})), -1);
  EXPECT_EQ(OffsetIn(raw, Call("memchr", {raw, Lit("'c'"), Lit("4")})), 3);
  // Never past the array, whatever the count.
  EXPECT_EQ(OffsetIn(raw, Call("memchr", {raw, Lit("'c'"), Lit("99")})), 3);
}

TEST_F(StringsTest, SpansAndLengths) {
  EXPECT_EQ(CallInt("strspn", {Lit("\"aabxa\""), Lit("\"ab\"")}), 3);
  EXPECT_EQ(CallInt("strcspn", {Lit("\"hello\""), Lit("\"lo\"")}), 2);
  EXPECT_EQ(CallInt("strcspn", {Lit("\"hello\""), Lit("\"\"")}), 5);
  EXPECT_EQ(CallInt("strlen", {Lit("\"\"")}), 0);
  Var* s = Set("s", "\"hello\"");
  EXPECT_EQ(CallInt("strlen", {View(s, 2)}), 3);
}

TEST_F(StringsTest, CaseChangesInPlace) {
  Var* s = Set("s", "\"MiXed 1!\"");
  CallResult r = Call("strupr", {s});
  EXPECT_EQ(Text(s), "MIXED 1!");
  ASSERT_NE(r.value, nullptr);
  EXPECT_EQ(r.value->data, s->data);
  Call("strlwr", {s});
  EXPECT_EQ(Text(s), "mixed 1!");
}

TEST_F(StringsTest, StrtokYieldsWordsAndCutsTheString) {
  Var* s = Set("s", "\"  the quick  brown\"");
  std::vector<std::string> words;
  CallResult r = Call("strtok", {s, Lit("\" \"")});
  // A word comes back as an array handle and the end as the int 0, which has no dimensions. A null
  // value ends the loop too, so an error cannot make it endless.
  while (r.value && EffectiveDims(r.value) != 0) {
    words.push_back(Text(r.value));
    r = Call("strtok", {Lit("0"), Lit("\" \"")});
  }
  EXPECT_EQ(words, (std::vector<std::string>{"the", "quick", "brown"}));
  // Only the delimiter right after a word is turned into zero. Of the two spaces at 11 and 12 the
  // first is cut, and the second is skipped by the next call.
  EXPECT_EQ(Elements(s),
            (std::vector<int>{' ', ' ', 't', 'h', 'e', 0, 'q', 'u', 'i', 'c',
                              'k', 0, ' ', 'b', 'r', 'o', 'w', 'n', 0}));
  // At the end it keeps answering 0.
  EXPECT_EQ(CallInt("strtok", {Lit("0"), Lit("\" \"")}), 0);
}

TEST_F(StringsTest, StrtokWithNothingRememberedAndBadArguments) {
  EXPECT_EQ(CallInt("strtok", {Lit("0"), Lit("\",\"")}), 0);
  Var* none = G("none");
  InitVar(none, kTypeByte, 1);  // a null array continues too
  EXPECT_EQ(CallInt("strtok", {none, Lit("\",\"")}), 0);
  EXPECT_EQ(errors(), "");
  CallResult r = Call("strtok", {Lit("5"), Lit("\",\"")});
  EXPECT_EQ(r.value, nullptr);
  EXPECT_EQ(errors(),
            "5002: Error with parameter 1 in function \"strtok\": Must be an "
            "array of characters.|");
}

TEST_F(StringsTest, StrtokKeepsItsStringAliveAndTheLibraryReleasesIt) {
  Var* s = G("s");
  Assign(s, &top_, Lit("\"x,y\""));
  Call("strtok", {s, Lit("\",\"")});
  // The script's own variable goes; the remembered handle keeps the text.
  UndefineVar(s);
  // Passing 0 continues after the x, although s no longer refers to the text.
  CallResult r = Call("strtok", {Lit("0"), Lit("\",\"")});
  EXPECT_EQ(Text(r.value), "y");
}

TEST_F(StringsTest, StrcmpWithANumberNamesParameterTwo) {
  CallResult r = Call("strcmp", {Lit("\"a\""), Lit("5")});
  EXPECT_EQ(r.value, nullptr);
  EXPECT_EQ(errors(),
            "5002: Error with parameter 2 in function \"strcmp\": Must be an "
            "array of characters.|");
}

TEST_F(StringsTest, ADestinationThatCannotBecomeBytesStops) {
  Var* a = Set("a", "{1, 2, 3}");
  // The element belongs to an int array and cannot change its type alone; the call stops with an
  // error, and the element still holds 2.
  Var* element = At(a, 1);
  CallResult r = Call("strcpy", {element, Lit("\"x\"")});
  EXPECT_EQ(r.value, nullptr);
  EXPECT_EQ(errors().substr(0, 5), "1610:");
  EXPECT_EQ(GetIntElement(a, 1), 2);
}

TEST_F(StringsTest, StrerrorGivesANewString) {
  CallResult r = Call("strerror", {Lit("2")});
  ASSERT_NE(r.value, nullptr);
  EXPECT_EQ(r.value->data->isString, 1);
  EXPECT_EQ(Text(r.value), std::string(std::strerror(2)));
}

}  // namespace
