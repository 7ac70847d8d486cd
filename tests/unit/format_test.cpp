// The printf family's formatting core against its rules and, at random,
// against the C library itself; sprintf into existing buffers.
#include "stdlib/format.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "library/string_text.h"
#include "library_test_support.h"
#include "stdlib/value_source.h"

namespace {

// Checks the formatting core in three ways: against tables of fixed formats and results, against
// the C library's snprintf on random conversions, and through the script-level sprintf. The
// helpers here turn literals into variables, wrap them in a value source and fold the three
// outcomes of FormatValues into one string, so that a table row can name its expected outcome.
// Messages gather in errors(), where a test reads or clears them separately from the returned
// text. The derived fixture further down adds the random generators and builds a format, its
// expected text and its values side by side.
class FormatTest : public LibraryTest {
 protected:
  // The text of [format] with the literals [values]; "error" after an
  // error, "failed" when the C library refused.
  std::string Format(const char* format,
                     std::initializer_list<const char*> values) {
    std::vector<Var*> vars;
    for (const char* text : values) vars.push_back(Lit(text));
    return FormatVars(format, vars);
  }

  std::string FormatVars(const std::string& format,
                         const std::vector<Var*>& vars) {
    // The source is built over the vector's own storage, so [vars] must stay alive and unchanged
    // until FormatValues returns.
    ValueSource source =
        ListValues(&top_, vars.data(), static_cast<uint32_t>(vars.size()));
    // The old content must be gone after a successful call; a core that appended to the buffer
    // instead of replacing it would return a text starting with "stale".
    std::string out = "stale";
    switch (FormatValues(format.data(), format.size(), &source, &out)) {
      case FormatResult::kOk:
        return out;
      case FormatResult::kError:
        // Once an error state is set, later raises write no message, so it is reset here to let
        // the next row of a table raise its own. The message already written stays in errors() for
        // the caller.
        top_.state = kStateNone;
        return "error";
      case FormatResult::kFailed:
        return "failed";
    }
    return "?";
  }
};

// Some rows rest on conversions of the value: "%c" keeps the low byte, so 321 becomes 65, 'A', and
// 66.7 is first cut to 66, 'B'. A negative "*" width means left alignment, so -4 gives "7   ", and
// a negative "*" precision counts as none, so -1 gives the six default digits of 0.500000.
TEST_F(FormatTest, ConversionsFollowTheirLetters) {
  struct Case {
    const char* format;
    std::initializer_list<const char*> values;
    const char* text;
  } cases[] = {
      {"%d %s\n", {"3.9", "\"ab\""}, "3 ab\n"},
      {"%5.1f|%-4d|%c", {"2", "7", "65"}, "  2.0|7   |A"},
      {"%*d", {"4", "7"}, "   7"},
      {"%-*d|", {"4", "7"}, "7   |"},
      {"%*d|", {"-4", "7"}, "7   |"},
      {"%.*f", {"2", "3.14159"}, "3.14"},
      {"%.*f", {"-1", "0.5"}, "0.500000"},
      {"%05d|%-05d|", {"42", "42"}, "00042|42   |"},
      {"%x %X %o %u", {"-1", "255", "8", "-1"}, "ffffffff FF 10 4294967295"},
      {"%d %i", {"-7.9", "7.9"}, "-7 7"},
      {"%d|%i|%s",
       {"-2147483648", "2147483647", "\"x\""},
       "-2147483648|2147483647|x"},
      {"%c%c", {"321", "66.7"}, "AB"},
      {"[%s] [%.2s] [%5s] [%-5s]",
       {"\"\"", "\"abc\"", "\"ab\"", "\"ab\""},
       "[] [ab] [   ab] [ab   ]"},
      {"100%% %%d", {}, "100% %d"},
      {"%e %E %g %G",
       {"1234.5", "0.00012", "1000000", "1e-10"},
       "1.234500e+03 1.200000E-04 1e+06 1E-10"},
      {"%#o %#x %+d % d", {"8", "255", "3", "3"}, "010 0xff +3  3"},
      // Sign flags do nothing for unsigned conversions, and %#o always
      // shows a digit.
      {"%+u|% u|% x|%#.0o|%#5.0o", {"5", "5", "10", "0", "0"}, "5|5|a|0|    0"},
      {"no values", {}, "no values"},
      {"%d", {"1", "2"}, "1"},  // extra values are not used
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(c.format, c.values), c.text) << c.format;
  }
  EXPECT_EQ(errors(), "");
}

TEST_F(FormatTest, UnknownLettersRaise5103NamingThem) {
  struct Case {
    const char* format;
    char letter;
  } cases[] = {
      {"%ld", 'l'},
      {"%hd", 'h'},
      {"%Lf", 'L'},
      {"%n", 'n'},
      {"%p", 'p'},
      {"%F", 'F'},
      {"%0*d", '*'},
      // A format that ends inside a conversion names its '%'.
      {"abc%", '%'},
      {"%5", '%'},
      {"%-", '%'},
      {"%.", '%'},
  };
  for (const Case& c : cases) {
    // Each row compares the whole text, so the message of the row before has to be removed first.
    // The '|' at the end of the expected text stands after the message in errors().
    errors().clear();
    EXPECT_EQ(Format(c.format, {"1"}), "error") << c.format;
    EXPECT_EQ(errors(), std::string("5103: Unknown Format Type Specifier \"") +
                            c.letter + "\" in ?printf string.|")
        << c.format;
  }
}

// The last row shows that a value taken for "*" is checked like one taken for a letter: the string
// "4" is refused as a width before the 1 is formatted.
TEST_F(FormatTest, ValuesAreCheckedForTheirLetters) {
  struct Case {
    const char* format;
    const char* value;
    const char* reason;
  } cases[] = {
      {"%s", "1.5", "Must be an array of characters"},
      {"%d", "\"x\"", "Must not be an array"},
      {"%f", "{1, 2}", "Must not be an array"},
      {"%*d", "\"4\"", "Must not be an array"},
  };
  for (const Case& c : cases) {
    errors().clear();
    EXPECT_EQ(Format(c.format, {c.value, "1"}), "error") << c.format;
    EXPECT_NE(errors().find("5002"), std::string::npos) << errors();
    EXPECT_NE(errors().find(c.reason), std::string::npos) << errors();
  }
  errors().clear();
  // The second "%d" finds the source empty, which raises 1404 instead of formatting a default.
  EXPECT_EQ(Format("%d %d", {"1"}), "error");
  EXPECT_NE(errors().find("1404"), std::string::npos) << errors();
}

TEST_F(FormatTest, AWidthBeyondTheIntRangeIsRefusedNotWrapped) {
  // 99999999999 is above INT32_MAX; kept to its low 32 bits it would be 1215752191, a plausible
  // but wrong width. The result is kFailed, which raises no message, hence the empty errors()
  // below.
  EXPECT_EQ(Format("%99999999999d", {"1"}), "failed");
  EXPECT_EQ(Format("%.99999999999d", {"1"}), "failed");
  EXPECT_EQ(errors(), "");
}

TEST_F(FormatTest, ALongTextIsBuiltWhole) {
  std::string word(5000, 'w');
  // NewString hands over a variable that this test must destroy itself, after the last format that
  // reads it.
  std::vector<Var*> vars{NewString(word)};
  EXPECT_EQ(FormatVars("<%s>", vars), "<" + word + ">");
  EXPECT_EQ(FormatVars("%6000s", vars), std::string(1000, ' ') + word);
  VekDestroyVar(vars[0]);
}

// Random conversions formatted by FormatValues and, piece by piece, by the
// C library's snprintf with the same conversion text and the value in the
// C type its letter takes.
class FormatDifferential : public FormatTest {
 protected:
  // The fixed seed makes a run repeatable with the same standard library. Adding, removing or
  // reordering a draw changes all the cases after it.
  std::mt19937 rng_{20240613};

  int Uniform(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng_);
  }
  bool Chance(int percent) { return Uniform(1, 100) <= percent; }

  // Mixes ordinary values with ones that reach special paths: magnitudes up to 1e31, halves and
  // eighths that are exact in binary and so give true rounding ties, infinities and the negative
  // zero, which prints its sign.
  double RandomDouble() {
    switch (Uniform(0, 5)) {
      case 0:
        return std::uniform_real_distribution<double>(-1e6, 1e6)(rng_);
      case 1:
        return std::pow(10.0, Uniform(-30, 30)) *
               std::uniform_real_distribution<double>(-10, 10)(rng_);
      case 2:
        return Uniform(-1000, 1000) + 0.5;
      case 3:
        return Chance(50) ? INFINITY : -INFINITY;
      case 4:
        return Chance(50) ? 0.0 : -0.0;
      default:
        return Uniform(-100000, 100000) / 8.0;
    }
  }

  int32_t RandomInt() {
    switch (Uniform(0, 3)) {
      case 0:
        return Uniform(-100, 100);
      case 1:
        // Keeps 32 random bits, so the full int32_t range can occur, negative values included.
        return static_cast<int32_t>(rng_());
      case 2:
        return Chance(50) ? INT32_MAX : INT32_MIN;
      default:
        return Uniform(0, 255);
    }
  }

  std::string RandomText(int most) {
    std::string text;
    const int n = Uniform(0, most);
    for (int i = 0; i < n; ++i) {
      char c = static_cast<char>(Uniform(32, 126));
      // A '%' in literal text would open a conversion that [expected] knows nothing about, so it
      // is replaced.
      text += c == '%' ? 'p' : c;
    }
    return text;
  }

  // Appends one random conversion to [format] and its C library text to
  // [expected], and its values to [vars].
  void AddConversion(std::string* format, std::string* expected,
                     std::vector<Var*>* vars) {
    static const char kLetters[] = "diouxXceEfgGs";
    // The array holds 13 letters and a zero byte, so its size is 14 and the last valid index is
    // 12. Uniform includes its upper bound, hence the 2.
    const char letter = kLetters[Uniform(0, sizeof kLetters - 2)];
    const bool numericInt = strchr("diouxX", letter) != nullptr;
    std::string conversion = "%";
    for (char flag : std::string("-+ #")) {
      if (flag == '#' && strchr("dics", letter)) continue;  // undefined in C
      if (flag == '#' && letter == 'u') continue;
      if (Chance(20)) conversion += flag;
    }
    int width = 0, precision = 0;
    const int widthKind = Uniform(0, 2);  // none, digits, *
    if (widthKind == 1) {
      // The zero goes only before a width in digits, since this family refuses "%0*d" with error
      // 5103. It is also left out for "%c" and "%s", where C does not define it.
      if (Chance(30) && !strchr("cs", letter)) conversion += '0';
      conversion += std::to_string(Uniform(1, 30));
    } else if (widthKind == 2) {
      conversion += '*';
      // The values for "*" must enter [vars] in the order the format reads them: width, precision,
      // then the converted value. A negative width aligns to the left.
      width = Uniform(-30, 30);
      vars->push_back(VekCreateLong(width));
    }
    const int precisionKind = letter == 'c' ? 0 : Uniform(0, 2);
    if (precisionKind == 1) {
      conversion += '.';
      // In the other cases a lone '.' remains, which means precision 0.
      if (Chance(80)) conversion += std::to_string(Uniform(0, 20));
    } else if (precisionKind == 2) {
      conversion += ".*";
      precision = Uniform(-5, 20);
      vars->push_back(VekCreateLong(precision));
    }
    conversion += letter;
    *format += conversion;

    // The longest numbers are about 1e31 with 20 decimals, some 55 characters, so nothing is cut.
    // This matters because the returned length is later used to read from this buffer.
    char text[1024];
    // Generic, because snprintf must receive each value in the C type its letter expects: int,
    // unsigned, double or a character pointer. The "*" arguments are passed as int ahead of it.
    auto print = [&](auto value) {
      if (widthKind == 2 && precisionKind == 2) {
        return snprintf(text, sizeof text, conversion.c_str(), width, precision,
                        value);
      }
      if (widthKind == 2) {
        return snprintf(text, sizeof text, conversion.c_str(), width, value);
      }
      if (precisionKind == 2) {
        return snprintf(text, sizeof text, conversion.c_str(), precision,
                        value);
      }
      return snprintf(text, sizeof text, conversion.c_str(), value);
    };
    int n = 0;
    if (numericInt || letter == 'c') {
      // Sometimes a float, which the family reads truncated toward zero.
      int32_t value = RandomInt();
      if (Chance(25)) {
        // A third of an int32_t always fits the type again, so the cast below is defined. For 100
        // the variable holds 33.33 and the C library is given 33.
        const double real = value / 3.0;
        Var* v = VekCreateVar(kTypeFloat, 0);
        VekPutFloat(v, real);
        vars->push_back(v);
        value = static_cast<int32_t>(real);
      } else {
        vars->push_back(VekCreateLong(value));
      }
      if (letter == 'c') {
        // Matches the low byte rule of "%c": -1 becomes 255 and 256 becomes 0.
        n = print(static_cast<int>(static_cast<uint8_t>(value)));
      } else if (letter == 'd' || letter == 'i') {
        n = print(static_cast<int>(value));
      } else {
        n = print(static_cast<unsigned>(value));
      }
    } else if (letter == 's') {
      const std::string s = RandomText(12);
      vars->push_back(NewString(s));
      n = print(s.c_str());
    } else {
      const double value = RandomDouble();
      Var* v = VekCreateVar(kTypeFloat, 0);
      VekPutFloat(v, value);
      vars->push_back(v);
      n = print(value);
    }
    ASSERT_GE(n, 0) << conversion;
    // Appended by length and not as a C string, because "%c" with the value 0 puts a zero byte
    // inside the text.
    expected->append(text, static_cast<size_t>(n));
  }
};

TEST_F(FormatDifferential, AgreesWithTheCLibrary) {
  constexpr int kCases = 4000;
  int differences = 0;
  for (int i = 0; i < kCases; ++i) {
    std::string format, expected;
    std::vector<Var*> vars;
    const int conversions = Uniform(1, 3);
    for (int k = 0; k < conversions; ++k) {
      const std::string literal = RandomText(4);
      format += literal;
      expected += literal;
      if (Chance(10)) {
        format += "%%";
        expected += '%';
      }
      AddConversion(&format, &expected, &vars);
    }
    const std::string got = FormatVars(format, vars);
    // The counter rises only on a mismatch. The first ten are shown in full, and the total is
    // reported after the loop.
    if (got != expected && ++differences <= 10) {
      ADD_FAILURE() << "format " << format << "\n  ours:  [" << got
                    << "]\n  C lib: [" << expected << "]";
    }
    // The variables belong to this loop and can go only now, since FormatVars read them through
    // pointers.
    for (Var* v : vars) VekDestroyVar(v);
  }
  EXPECT_EQ(differences, 0) << "of " << kCases;
  EXPECT_EQ(errors(), "");
}

// sprintf through the library, as scripts call it.
TEST_F(FormatTest, SprintfKeepsTheBytesBeyondTheText) {
  Var* s = Set("s", "\"abcdefgh\"");
  EXPECT_EQ(CallInt("sprintf", {s, Lit("\"%d\""), Lit("12345")}), 5);
  // The string has nine elements with its zero. Five digits and a new zero replace 'a' to 'f',
  // while 'g', 'h' and the old zero stay.
  const int expected[] = {'1', '2', '3', '4', '5', 0, 'g', 'h', 0};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(GetByteElement(s, k), expected[k]);
  EXPECT_EQ(Text(s), "12345");
  EXPECT_EQ(errors(), "");
}

// The variable n, an int holding 7, is turned into a string to take the text. The element a[1]
// cannot change its type apart from its array, so the call raises 1610 and returns no value.
TEST_F(FormatTest, SprintfMakesAStringOfAnyScalarButNotOfAnElement) {
  Var* n = Set("n", "7");
  EXPECT_EQ(CallInt("sprintf", {n, Lit("\"%s!\""), Lit("\"hi\"")}), 3);
  EXPECT_EQ(Text(n), "hi!");
  Var* a = Set("a", "{1, 2, 3}");
  EXPECT_EQ(Call("sprintf", {At(a, 1), Lit("\"x\"")}).value, nullptr);
  EXPECT_NE(errors().find("1610"), std::string::npos) << errors();
  top_.state = kStateNone;
}

TEST_F(FormatTest, SprintfWritesNothingAfterAnError) {
  Var* s = Set("s", "\"keep\"");
  // "%d" succeeds before "%ld" raises 5103. The variable still holds "keep", so a text that is
  // half built never reaches it.
  EXPECT_EQ(Call("sprintf", {s, Lit("\"%d %ld\""), Lit("1"), Lit("2")}).value,
            nullptr);
  EXPECT_EQ(Text(s), "keep");
  EXPECT_NE(errors().find("5103"), std::string::npos) << errors();
  top_.state = kStateNone;
}

}  // namespace
