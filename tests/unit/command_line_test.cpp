// Command-line words, the file-or-code test and the path helpers.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "engine/program_source.h"

namespace {

using Words = std::vector<std::string>;

// Even a blank line yields one empty word. Only double quotes group, they may start inside a word,
// and they vanish: x"y z"w becomes xy zw. An unclosed quote runs to the end, and a line feed does
// not separate words.
TEST(SplitArguments, WordsQuotesAndBlanks) {
  struct Case {
    const char* text;
    Words words;
  } cases[] = {
      {"", {""}},
      {"   ", {""}},
      {"a", {"a"}},
      {"script arg1 \"two words\" x\"y z\"w",
       {"script", "arg1", "two words", "xy zw"}},
      {"ab\"c d\"e", {"abc de"}},
      {"a\tb  c  ", {"a", "b", "c"}},
      {"\"open to end", {"open to end"}},
      {"'single quotes' `back`", {"'single", "quotes'", "`back`"}},
      {"a\nb", {"a\nb"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitArguments(c.text, nullptr), c.words) << c.text;
}

// With a program path given, an empty line adds no empty word after it.
TEST(SplitArguments, BoundProgramPathComesFirst) {
  std::string path = "prog";
  EXPECT_EQ(SplitArguments("", &path), Words({"prog"}));
  EXPECT_EQ(SplitArguments("a b", &path), Words({"prog", "a", "b"}));
}

// Operators, quotes or brackets in any word speak for code, but a .vek or .bat ending on the first
// word, in either case, outweighs them: "a+b.vek" is a file. An extension with no name before it
// is not.
TEST(LooksLikeFileName, FilesAgainstCode) {
  struct Case {
    Words words;
    bool file;
  } cases[] = {
      {{"hello"}, true},
      {{"12"}, true},
      {{"1+2"}, false},
      {{"printf(\"hi\")"}, false},
      {{"x", "=", "3"}, false},
      {{"x", "3"}, true},
      {{"run.bat.bat"}, true},
      {{"a+b.vek"}, true},
      {{"a+b.BaT"}, true},
      {{".vek"}, false},
      {{""}, false},
      {{"x.txt", "(1)"}, false},
  };
  for (Case& c : cases) {
    // A copy, because the call may rewrite the first word.
    Words words = c.words;
    EXPECT_EQ(LooksLikeFileName(words), c.file) << c.words[0];
  }
}

TEST(LooksLikeFileName, FixesDoubledBatExtension) {
  Words words = {"run.bat.BAT"};
  EXPECT_TRUE(LooksLikeFileName(words));
  EXPECT_EQ(words[0], "run.bat");
}

// The last ".bat" goes only if another ".bat", dot included, stands right before it, so "xbat.bat"
// stays. The first one keeps its case.
TEST(FixDoubledBatExtension, OnlyARealDoubling) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"x.bat.bat", "x.bat"},   {"X.BAT.bat", "X.BAT"},
      {".bat.bat", ".bat"},     {"x.bat", "x.bat"},
      {"xbat.bat", "xbat.bat"}, {"a.vek.bat", "a.vek.bat"},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    FixDoubledBatExtension(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

TEST(AddDefaultExtension, OnlyWithoutExtension) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"hello", "hello.vek"}, {"a.b", "a.b"}, {"a.", "a."}, {"12", "12.vek"}};
  for (const Case& c : cases) {
    std::string s = c.in;
    AddDefaultExtension(s);
    EXPECT_EQ(s, c.out);
  }
}

TEST(TrimAndQuotes, TrimWhitespace) {
  std::string s = " \t\r\n a b \n\r\t ";
  TrimWhitespace(s);
  EXPECT_EQ(s, "a b");
  s = " \t ";
  TrimWhitespace(s);
  EXPECT_EQ(s, "");
}

// One outer pair goes if the first and last characters are the same quote; quotes inside stay. A
// lone quote is not a pair. Blanks just inside the pair are trimmed too.
TEST(TrimAndQuotes, StripEnclosingQuotes) {
  struct Case {
    const char* in;
    bool stripped;
    const char* out;
  } cases[] = {
      {"\"printf(\"a\")\"", true, "printf(\"a\")"},
      {"'x=1'", true, "x=1"},
      {"` y `", true, "y"},
      {"\"", false, "\""},
      {"\"a'", false, "\"a'"},
      {"x", false, "x"},
      {"\"\"", true, ""},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(StripEnclosingQuotes(s), c.stripped) << c.in;
    EXPECT_EQ(s, c.out) << c.in;
  }
}

// The host adds no extension to a target without one (Windows adds ".exe").
TEST(BindOption, RecognisedOnlyAtTheStart) {
  // Taking the option also removes the blank or tab behind it. An empty result means no option was
  // taken, and the line is then unchanged, even for "/BIND=" with nothing after the equals sign.
  struct Case {
    const char* line;
    const char* target;
    const char* rest;
  } cases[] = {
      {"/BIND=prog hello.vek", "prog", "hello.vek"},
      {"/bind=out x", "out", "x"},
      {"/Bind=prog.bin\tx", "prog.bin", "x"},
      {"/BIND=", "", "/BIND="},
      {"/BIND= hello", "", "/BIND= hello"},
      {"x /BIND=out", "", "x /BIND=out"},
      {"/BIND=only", "only", ""},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    EXPECT_EQ(TakeBindOption(line), c.target) << c.line;
    EXPECT_EQ(line, c.rest) << c.line;
  }
}

// The directory length includes the last separator, and the extension starts at the last dot, so
// "name.ext" is the name. A dot in a directory does not count as an extension.
TEST(SplitPath, PiecesOnThisPlatform) {
  PathParts p = SplitPath("dir/sub/name.ext.vek");
  EXPECT_EQ(p.dirLength, 8u);
  EXPECT_EQ(p.nameLength, 8u);
  EXPECT_EQ(p.extLength, 4u);
  p = SplitPath("dir.d/name");
  EXPECT_EQ(p.dirLength, 6u);
  EXPECT_EQ(p.nameLength, 4u);
  EXPECT_EQ(p.extLength, 0u);
}

}  // namespace
