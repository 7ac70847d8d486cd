// The scanf family: the checks and the preparation of destinations before
// any input is read, the scan by the C library's rules with values stored
// in the script's types, and the stream and console sources.
#include "stdlib/scan.h"

#include <cstdio>
#include <string>
#include <vector>

#include "library/string_text.h"
#include "library_test_support.h"
#include "stdlib/streams.h"
#include "stdlib/value_source.h"

namespace {

// Runs the scan engine both directly and through script calls. The direct tests build a value
// source over destination variables, let PrepareScan check the format and shape those
// destinations, then set work_.text and call RunScan, so the text arrives only after preparation
// has succeeded. Scan wraps that path and leaves its destinations in vars_, from which Value
// renders them as short tagged strings. What vars_ and work_ hold is good only until the next
// Scan.
class ScanTest : public LibraryTest {
 protected:
  // sscanf([text], [format]) into [count] fresh globals d0, d1, ...; the
  // result, or -99 after an error.
  int Scan(const char* text, const char* format, int count = 3) {
    vars_.clear();
    for (int k = 0; k < count; ++k) {
      Var* d = G(("d" + std::to_string(k)).c_str());
      // The globals keep their names from one call to the next, so each is undefined again;
      // otherwise a type left by an earlier scan would decide how the next value is stored.
      UndefineVar(d);
      vars_.push_back(d);
    }
    ValueSource source =
        ListValues(&top_, vars_.data(), static_cast<uint32_t>(count));
    if (!PrepareScan(format, strlen(format), &source, &work_)) {
      // Clearing the state lets a table of bad formats run on within one test. The text in
      // errors() stays for the caller to compare.
      top_.state = kStateNone;
      return -99;
    }
    work_.text = text;
    return RunScan(&top_, &work_, {ScanInput::Kind::kText, nullptr});
  }

  // A destination as "i:12", "f:2.5", "b:65", "s:text", "a:3" (a byte
  // array of three elements) or "u" (undefined).
  std::string Value(int k) {
    Var* v = vars_[k];
    // The string flag separates two kinds of one-dimensional array: %s and %[ give "s:", while %3c
    // gives "a:3", exactly the three bytes read with no closing zero.
    if (VekDimension(v) == 1) {
      if (v->data->isString) return "s:" + std::string(TextOf(v));
      return "a:" + std::to_string(ElementsFromView(v));
    }
    switch (VekDataType(v)) {
      case kTypeInt:
        return "i:" + std::to_string(VekGetLong(v));
      case kTypeByte:
        return "b:" + std::to_string(VekGetByte(v));
      case kTypeFloat: {
        char text[64];
        snprintf(text, sizeof text, "f:%g", VekGetFloat(v));
        return text;
      }
      default:
        return "u";
    }
  }

  std::vector<Var*> vars_;
  ScanWork work_;
};

TEST_F(ScanTest, ValuesAreStoredInTheDestinationsTypes) {
  // The result counts stored conversions, and -1 means the input ended before any conversion
  // finished. A skipped one stores nothing but counts as finished: "7" under "%*d%d" gives 0, not
  // -1. Destinations get their type before reading, so "1 x" under "%d %d %s" returns 1 yet leaves
  // i:0 and an empty string in the two not reached. 4294967295 wraps to -1 in the int.
  struct Case {
    const char* text;
    const char* format;
    int result;
    std::vector<std::string> values;
  } cases[] = {
      {"12 abc", "%d %s", 2, {"i:12", "s:abc"}},
      {"x", "%d", 0, {"i:0"}},  // prepared although nothing was stored
      {"7", "%*d", 0, {"u"}},   // no destination taken
      {"7 8", "%*d %d", 1, {"i:8"}},
      {"", "%d", -1, {"i:0"}},
      {"   ", "%d %d", -1, {"i:0", "i:0"}},
      {"7", "%*d%d", 0, {"i:0"}},  // a conversion completed before the end
      {"1 x", "%d %d %s", 1, {"i:1", "i:0", "s:"}},
      {"hello", "%3c%c", 2, {"a:3", "b:108"}},
      {"-12 4294967295", "%u %u", 2, {"i:-12", "i:-1"}},
      {"0x10 010 10", "%i %i %x", 3, {"i:16", "i:8", "i:16"}},
      {"1e3 2.5", "%E %G", 2, {"f:1000", "f:2.5"}},
      {"abc]d", "%[^]]]%c", 2, {"s:abc", "b:100"}},
      {"]ab", "%[]a]", 1, {"s:]a"}},
      {"a,b", "%[^,],%s", 2, {"s:a", "s:b"}},
      {"%5", "%%%d", 1, {"i:5"}},
      {"abcdef", "%3s%s", 2, {"s:abc", "s:def"}},
      {"12abc", "%d%n", -99, {}},
  };
  for (const Case& c : cases) {
    errors().clear();
    const int count = static_cast<int>(c.values.size());
    EXPECT_EQ(Scan(c.text, c.format, count ? count : 1), c.result)
        << c.format << " on " << c.text << ": " << errors();
    for (int k = 0; k < count; ++k) {
      EXPECT_EQ(Value(k), c.values[k]) << c.format << " #" << k;
    }
  }
}

TEST_F(ScanTest, NumericDestinationsKeepTheirType) {
  // Both variables already have a numeric type, and storing follows that type and not the format
  // letter: %d puts 12 into the float as 12.0, and %f cuts 66.9 to the byte 66.
  Var* f = Set("f", "1.5");
  Var* b = G("b");
  InitVar(b, kTypeByte, 0);
  VekPutByte(b, 3);
  std::vector<Var*> vars{f, b};
  ValueSource source = ListValues(&top_, vars.data(), 2);
  ASSERT_TRUE(PrepareScan("%d %f", 5, &source, &work_));
  work_.text = "12 66.9";
  EXPECT_EQ(RunScan(&top_, &work_, {ScanInput::Kind::kText, nullptr}), 2);
  EXPECT_EQ(VekDataType(f), kTypeFloat);
  EXPECT_EQ(VekGetFloat(f), 12.0);
  EXPECT_EQ(VekDataType(b), kTypeByte);
  EXPECT_EQ(VekGetByte(b), 66);
}

TEST_F(ScanTest, FormatErrorsAreFoundBeforeAnyInput) {
  // In "%[]" the bracket right after the opening one belongs to the set, so no closing one is
  // found. The comparison is exact, so a second error in the same row would fail it.
  struct Case {
    const char* format;
    const char* message;
  } cases[] = {
      {"%0d", "5104: Zero width is invalid.|"},
      {"%d %00s", "5104: Zero width is invalid.|"},
      {"%[abc", "5105: \"]\" character not found in scanf format string.|"},
      {"%[]", "5105: \"]\" character not found in scanf format string.|"},
      {"%ld", "5106: Unrecognized Type character \"l\" in ?scanf format.|"},
      {"%Lf", "5106: Unrecognized Type character \"L\" in ?scanf format.|"},
      {"%hd", "5106: Unrecognized Type character \"h\" in ?scanf format.|"},
      {"%p", "5106: Unrecognized Type character \"p\" in ?scanf format.|"},
      {"%d%", "5106: Unrecognized Type character \"%\" in ?scanf format.|"},
  };
  for (const Case& c : cases) {
    errors().clear();
    EXPECT_EQ(Scan("1 2", c.format), -99) << c.format;
    EXPECT_EQ(errors(), c.message) << c.format;
  }
}

TEST_F(ScanTest, AWordWithoutAWidthIsCutAtAThousandCharacters) {
  // With no width, %s stops after 1000 characters and leaves the rest unread, so the second %s
  // takes the remaining 1500 - 1000 = 500.
  const std::string word(1500, 'w');
  EXPECT_EQ(Scan(word.c_str(), "%s%s", 2), 2);
  EXPECT_EQ(Value(0), "s:" + std::string(1000, 'w'));
  EXPECT_EQ(Value(1), "s:" + std::string(500, 'w'));
  EXPECT_EQ(Scan(word.c_str(), "%[w]", 1), 1);
  EXPECT_EQ(Value(0), "s:" + std::string(1000, 'w'));
}

TEST_F(ScanTest, AHugeWidthSizesNothingBeyondTheInput) {
  for (const char* format :
       {"%2147483647s", "%2147483647[a-z]", "%99999999999s", "%2147483647c"}) {
    work_.buffer.clear();
    work_.buffer.shrink_to_fit();
    if (format[strlen(format) - 1] == 'c') {
      // C libraries differ on a %c that runs out; what is stored is only
      // what was read.
      const int r = Scan("abc", format, 1);
      EXPECT_TRUE(r == 0 || (r == 1 && Value(0) == "a:3")) << r;
    } else {
      EXPECT_EQ(Scan("abc", format, 1), 1) << format;
      EXPECT_EQ(Value(0), "s:abc") << format;
    }
    EXPECT_LT(work_.buffer.capacity(), 64u) << format;
  }
  EXPECT_EQ(Scan("abcdef", "%3c%2147483647s", 2), 2);
  EXPECT_EQ(Value(0), "a:3");
  EXPECT_EQ(Value(1), "s:def");
  // The bounded width is what is read and stored, even when an earlier
  // piece left the buffer larger.
  const std::string word(1200, 'w');
  EXPECT_EQ(Scan((word + "xyz").c_str(), "%1200s%2147483647c", 2), 2);
  EXPECT_EQ(Value(1), "a:3");
}

TEST_F(ScanTest, ACharacterRunThatRunsOutStoresOnlyWhatItRead) {
  // The C library may count a %Nc that meets the end of the text as done;
  // the literal text before it took some of the bounded width.
  const std::string word(1200, 'w');
  struct Case {
    std::string text;
    const char* format;
    const char* stored;
  };
  const Case cases[] = {
      {word + " xyz", "%1200s %2147483647c", "a:3"},
      {"ab   xyz", "%2s %2147483647c", "a:3"},
      {"ab - xyz", "%2s - %2147483647c", "a:3"},
      {"ab xyzw", "%2s %4c", "a:4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Scan(c.text.c_str(), c.format, 2), 2) << c.format;
    EXPECT_EQ(Value(1), c.stored) << c.format;
  }
}

TEST_F(ScanTest, ADestinationThatCannotTakeItsShapeStopsTheScan) {
  Var* a = Set("a", "{1, 2, 3}");
  Var* s = Set("s", "\"text\"");
  // An element of an int array cannot turn into a string by itself, so %s fails while the
  // destinations are prepared and RunScan is not reached.
  std::vector<Var*> vars{At(a, 0), s};
  ValueSource source = ListValues(&top_, vars.data(), 2);
  EXPECT_FALSE(PrepareScan("%s %d", 5, &source, &work_));
  EXPECT_NE(errors().find("1610"), std::string::npos) << errors();
  top_.state = kStateNone;
}

// fscanf leaves the stream untouched when the format is refused, and
// continues where the last scan stopped.
TEST_F(ScanTest, AStreamIsReadOnlyWhenTheFormatIsGood) {
  const std::string name = testing::TempDir() + "scan_test_stream.txt";
  FILE* out = fopen(name.c_str(), "w");
  ASSERT_NE(out, nullptr);
  fputs("5 6 seven", out);
  fclose(out);
  Var* f = G("f");
  Assign(
      f, &top_,
      Call("fopen", {Lit(("\"" + name + "\"").c_str()), Lit("\"r\"")}).value);
  ASSERT_NE(VekGetLong(f), 0);
  Var* x = G("x");
  Var* y = G("y");
  EXPECT_EQ(Call("fscanf", {f, Lit("\"%d %q\""), x, y}).value, nullptr);
  EXPECT_NE(errors().find("5106"), std::string::npos);
  top_.state = kStateNone;
  // Position 0 shows that the valid %d ahead of the bad %q consumed nothing; the next two scans
  // then take 5, and 6 with the word.
  EXPECT_EQ(CallInt("ftell", {f}), 0);
  EXPECT_EQ(CallInt("fscanf", {f, Lit("\"%d\""), x}), 1);
  EXPECT_EQ(CallInt("fscanf", {f, Lit("\"%d %s\""), x, y}), 2);
  EXPECT_EQ(VekGetLong(x), 6);
  EXPECT_EQ(Text(y), "seven");
  EXPECT_EQ(CallInt("fscanf", {f, Lit("\"%d\""), x}), -1);
  EXPECT_EQ(CallInt("fclose", {f}), 0);
  remove(name.c_str());
}

TEST_F(ScanTest, SscanfChecksItsStringAndFormat) {
  Var* n = G("n");
  EXPECT_EQ(Call("sscanf", {Lit("5"), Lit("\"%d\""), n}).value, nullptr);
  EXPECT_NE(errors().find("Must be an array of characters"), std::string::npos);
  top_.state = kStateNone;
  errors().clear();
  EXPECT_EQ(CallInt("sscanf", {Lit("\"41 42\""), Lit("\"%*d %d\""), n}), 1);
  EXPECT_EQ(VekGetLong(n), 42);
  EXPECT_EQ(errors(), "");
}

}  // namespace
