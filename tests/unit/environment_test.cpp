// Environment variables: strings read into variables on first use, values
// written back as strings, and the update file of SET lines.
#include "driver/environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/messages.h"
#include "base/standard_streams.h"
#include "values/array_span.h"
#include "values/structure.h"
#include "values/value_pools.h"
#include "values/var.h"

namespace {

// Follows environment strings of the form NAME=value into script variables and back. Make builds a
// table of strings, and Env turns the strings of one name into a variable on first use. Used
// variables then go back into the table through UpdateEnvironmentStrings, or into a batch file of
// SET lines through WriteEnvironmentUpdate. Error texts collect in this global through the writer
// that SetUp installs. The live counts taken in SetUp must be reached again in TearDown, so a test
// clears the Vars it fills itself.
std::string g_errors;

class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_errors.clear();
    SetStandardErrorWriter(
        [](Context*, const char* text) { g_errors += text; });
    vars_ = values::LiveVarCount();
    data_ = values::LiveVarDataCount();
  }

  void TearDown() override {
    // The table goes before the counts are compared, since the variables made through Env live as
    // long as it does.
    DestroyEnvironmentTable(table_);
    SetStandardErrorWriter(nullptr);
    EXPECT_EQ(values::LiveVarCount(), vars_) << "Var handles leaked";
    EXPECT_EQ(values::LiveVarDataCount(), data_) << "VarData leaked";
  }

  void Make(const std::vector<std::string>& strings) {
    table_ = NewEnvironmentTableFrom(strings);
    // A fresh context drops an error state left by an earlier Make in the same test.
    context_ = Context{};
    context_.environment = table_;
  }

  Var* Env(const char* name) {
    return EnvironmentVariable(table_, &context_, name);
  }

  std::vector<std::string> Strings() {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < table_->count; i++)
      out.push_back(table_->strings[i]);
    return out;
  }

  static std::string Text(Var* var) {
    std::string text;
    int32_t min = 0;
    // GetSpan returns the highest index, not a length, hence the <= in the loop. Text without a
    // null byte ends there.
    int32_t max = GetSpan(var, &min);
    for (int32_t k = 0; k <= max; k++) {
      char c = static_cast<char>(GetByteElement(var, k));
      if (c == '\0') break;
      text += c;
    }
    return text;
  }

  EnvironmentTable* table_ = nullptr;
  Context context_{};
  size_t vars_ = 0;
  size_t data_ = 0;
};

TEST_F(EnvironmentTest, ValuesTakeTheFormOfTheirText) {
  Make({"PATH=C:\\DOS", "COUNT=5", "F=2.5", "S=hello", "Q=\"a b\"",
        "E=", "T=12 "});
  Var* path = Env("PATH");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(EffectiveDims(path), 1);
  EXPECT_EQ(TypeOf(path), kTypeByte);
  EXPECT_TRUE(path->data->isString);
  // An unquoted value is not searched for escapes: the single backslash stays as it is.
  EXPECT_EQ(Text(path), "C:\\DOS");
  Var* count = Env("COUNT");
  EXPECT_EQ(TypeOf(count), kTypeInt);
  EXPECT_EQ(EffectiveDims(count), 0);
  EXPECT_EQ(GetInt(count), 5);
  EXPECT_EQ(TypeOf(Env("F")), kTypeFloat);
  EXPECT_EQ(GetFloat(Env("F")), 2.5);
  EXPECT_EQ(Text(Env("S")), "hello");
  EXPECT_EQ(Text(Env("Q")), "a b");
  Var* empty = Env("E");
  EXPECT_EQ(EffectiveDims(empty), 1);
  EXPECT_EQ(Text(empty), "");
  // The blank after 12 keeps the text from being a number, so it stays a string with the blank in
  // it.
  Var* blank = Env("T");
  EXPECT_EQ(EffectiveDims(blank), 1);
  EXPECT_EQ(Text(blank), "12 ");
  EXPECT_EQ(context_.state, kStateNone);
}

TEST_F(EnvironmentTest, NamesMatchWithoutCaseAndOnlyBeforeTheirMarks) {
  // PATHEXT and PATH2 begin with PATH too, but a name has to end at its mark, here the equals
  // sign, to match.
  Make({"path=x", "PATHEXT=.COM", "PATH2=y"});
  Var* path = Env("PATH");
  EXPECT_EQ(Text(path), "x");
  EXPECT_EQ(Env("Path"), path);  // made once, found again in any case
  EXPECT_FALSE(IsDefinedQuiet(Env("NOSUCH")));
}

TEST_F(EnvironmentTest, MembersAndIndicesBuildStructuresAndArrays) {
  Make({"P.X=1", "P.Y=2", "L[0]=a", "L[0x1]=b", "M[2].NAME=x"});
  Var* p = Env("P");
  ASSERT_EQ(TypeOf(p), kTypeStruct);
  const char* name = nullptr;
  Var* x = NextMember(MemberListOf(p), nullptr, &name);
  ASSERT_NE(x, nullptr);
  EXPECT_STREQ(name, "X");
  EXPECT_EQ(GetInt(x), 1);
  Var* y = NextMember(MemberListOf(p), x, &name);
  EXPECT_STREQ(name, "Y");
  EXPECT_EQ(GetInt(y), 2);

  Var* l = Env("L");
  // An array of strings has two dimensions, the rows and the bytes in each row.
  EXPECT_EQ(EffectiveDims(l), 2);
  Var row{};
  ElementOf(&row, l, true, 1);
  EXPECT_EQ(Text(&row), "b");
  ElementOf(&row, l, true, 0);
  EXPECT_EQ(Text(&row), "a");
  // The element must be released by hand, or TearDown counts it as a leak.
  ClearVar(&row);

  Var* m = Env("M");
  Var element{};
  ElementOf(&element, m, true, 2);
  Var* member = FindMember(MemberListOf(&element), "name", false, 0, 0);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(Text(member), "x");
  ClearVar(&element);
  EXPECT_EQ(context_.state, kStateNone);
}

TEST_F(EnvironmentTest, UnreadableStringsRaise6090) {
  // The faults are a member name that starts with a digit or is empty, and an index that is not a
  // number, not closed, negative or too large. 4294967297 is 2^32 + 1 and would become 1 if cut to
  // 32 bits; 0x80000000 is one more than the largest int32_t.
  struct Case {
    const char* string;
    const char* name;
  } cases[] = {{"BAD.1=2", "BAD"},
               {"BAD.=2", "BAD"},
               {"BAD[x]=2", "BAD"},
               {"BAD[1=2", "BAD"},
               {"BAD[-1]=2", "BAD"},
               // Beyond an index: not cut to one that happens to fit.
               {"BAD[4294967297]=2", "BAD"},
               {"BAD[0x80000000]=2", "BAD"}};
  for (const Case& c : cases) {
    Make({c.string});
    EXPECT_EQ(Env(c.name), nullptr) << c.string;
    EXPECT_EQ(context_.state, kStateError) << c.string;
    EXPECT_EQ(g_errors, "6090: Error parsing Environment Variable \"" +
                            std::string(c.string) + "\".")
        << c.string;
    // Make replaces the context but neither these texts nor the old table, so both are cleared
    // before the next case.
    g_errors.clear();
    DestroyEnvironmentTable(table_);
    table_ = nullptr;
  }
  // The loop leaves table_ null; this gives TearDown a table to destroy.
  Make({});
}

TEST_F(EnvironmentTest, WrittenFormsOfEveryKindOfValue) {
  Make({});
  std::vector<std::string> out;
  Var v{};
  NewIntVar(&v, -12);
  // Names are written in capitals, so count becomes COUNT.
  WriteEnvironmentText(&v, "count", &out);
  InitVar(&v, kTypeFloat, 0);
  SetFloat(&v, 2.5);
  WriteEnvironmentText(&v, "F", &out);
  // The script literal holds an escaped backslash, so the value has one backslash, and the string
  // is written with one.
  ASSERT_TRUE(ParseLiteral(&v, &context_, "\"C:\\\\BIN\"", true, nullptr));
  WriteEnvironmentText(&v, "PATH", &out);
  ASSERT_TRUE(ParseLiteral(&v, &context_, "{1,2,3}", true, nullptr));
  WriteEnvironmentText(&v, "L", &out);
  InitVar(&v, kTypeByte, 0);
  SetByte(&v, 'c');
  WriteEnvironmentText(&v, "B", &out);
  InitVar(&v, kTypeInt, 1);
  ClearArray(v.data);
  WriteEnvironmentText(&v, "N", &out);
  InitVar(&v, kTypeStruct, 0);
  SetInt(FindMember(MemberListOf(&v), "x", true, kTypeInt, 0), 1);
  // A member of unknown type has no value to write and is left out, so the structure gives two
  // strings, P.X and P.Y.
  FindMember(MemberListOf(&v), "skipped", true, kTypeUnknown, 0);
  SetInt(FindMember(MemberListOf(&v), "y", true, kTypeInt, 0), 2);
  WriteEnvironmentText(&v, "p", &out);
  ClearVar(&v);
  std::vector<std::string> expected = {
      "COUNT=-12", "F=2.500000", "PATH=C:\\BIN", "L={1,2,3}",
      "B='c'",     "N=0",        "P.X=1",        "P.Y=2"};
  EXPECT_EQ(out, expected);
}

TEST_F(EnvironmentTest, ArraysOfRowsAndStructuresAreWrittenByIndex) {
  Make({"L[0]=a", "L[2]=b", "S[1].v=3"});
  std::vector<std::string> out;
  WriteEnvironmentText(Env("L"), "L", &out);
  WriteEnvironmentText(Env("S"), "S", &out);
  // Row 1 of L came with the array: an empty string. S[0] is a structure
  // without members, which writes nothing.
  std::vector<std::string> expected = {"L[0]=a", "L[1]=", "L[2]=b", "S[1].V=3"};
  EXPECT_EQ(out, expected);
}

TEST_F(EnvironmentTest, QuotedBytesReadBackToTheSameBytes) {
  Make({});
  const uint8_t bytes[] = {0,    '1', 7,  '\\', 255, '\'', 'a', 9,
                           '\n', 13,  27, '7',  200, '"',  0,   'z'};
  Var v{};
  InitVar(&v, kTypeByte, 1);
  WriteBytes(&v, bytes, sizeof bytes, 0);
  std::vector<std::string> out;
  WriteEnvironmentText(&v, "B", &out);
  ASSERT_EQ(out.size(), 1u);
  // An octal escape takes up to three digits, so a byte followed by a digit needs all three: 0
  // before '1' is \000 and 27 before '7' is \033. Before other characters the short form will do,
  // as in \47 for the quote before 'a' and \0 before 'z'. 255 is written as \377, while 200 stands
  // as itself.
  EXPECT_EQ(out[0], "B='\\0001\\a\\\\\\377\\47a\\t\\n\\r\\0337\xc8\"\\0z'");
  Var back{};
  // The + 1 steps over the one-letter name, so the reader starts at the equals sign.
  ASSERT_TRUE(ReadEnvironmentText(&context_, &back, out[0].c_str() + 1));
  int32_t min = 0;
  ASSERT_EQ(GetSpan(&back, &min), static_cast<int32_t>(sizeof bytes) - 1);
  for (size_t k = 0; k < sizeof bytes; k++) {
    EXPECT_EQ(GetByteElement(&back, static_cast<int32_t>(k)), bytes[k]) << k;
  }
  ClearVar(&back);
  ClearVar(&v);
}

TEST_F(EnvironmentTest, CountReadsAndWritesBackUnchanged) {
  Make({"COUNT=5", "OTHER=x"});
  // Reading alone makes the variable a used one: its string is taken out and written again at the
  // end, after OTHER.
  Env("COUNT");
  UpdateEnvironmentStrings(table_);
  EXPECT_EQ(Strings(), (std::vector<std::string>{"OTHER=x", "COUNT=5"}));
}

TEST_F(EnvironmentTest, UpdateReplacesTheStringsOfUsedVariables) {
  Make({"P.X=1", "A=1", "P.Y=2", "GONE=3", "KEEP=4"});
  Var* p = Env("P");
  SetInt(FindMember(MemberListOf(p), "z", true, kTypeInt, 0), 9);
  UndefineVar(Env("GONE"));
  NewIntVar(Env("NEW"), 7);
  UpdateEnvironmentStrings(table_);
  // Strings of names never asked for, A and KEEP, stay in front in their old order. Both P strings
  // go, though they were not neighbours, and P's three members follow. GONE was undefined, so its
  // string goes and nothing replaces it. NEW had no string and gains one.
  EXPECT_EQ(Strings(), (std::vector<std::string>{"A=1", "KEEP=4", "P.X=1",
                                                 "P.Y=2", "P.Z=9", "NEW=7"}));
}

TEST(BatchSetLineTest, NothingInTheValueIsRunOrExpanded) {
  // A percent sign is expanded even inside quotes, so it is doubled. A quote in the value closes
  // the one SET opened: in the fourth case & and | then stand outside quotes and take a caret,
  // until the value's second quote opens them again and < needs none.
  struct Case {
    const char* text;
    const char* line;
  } cases[] = {
      {"A=a&del *", "SET \"A=a&del *\"\n"},
      {"P=100%", "SET \"P=100%%\"\n"},
      {"X=%PATH%", "SET \"X=%%PATH%%\"\n"},
      {"Q=x\"&y|z\"<w", "SET \"Q=x\"^&y^|z\"<w\"\n"},
      {"C=", "SET \"C=\"\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(BatchSetLine(c.text), c.line);
}

TEST_F(EnvironmentTest, UpdateFileClearsThenSetsTheUsedVariables) {
  Make({"PATH=/bin", "COUNT=5", "OTHER=1", "P.X=1", "NL=1", "GONE=2"});
  SetInt(Env("COUNT"), 6);
  Env("P");
  UndefineVar(Env("GONE"));
  Var* nl = Env("NL");
  ASSERT_TRUE(ParseLiteral(nl, &context_, "\"a\\nb\"", true, nullptr));
  ASSERT_TRUE(ParseLiteral(Env("AMP"), &context_, "\"a&b%\"", true, nullptr));
  std::string path = ::testing::TempDir() + "environment_update.bat";
  ASSERT_TRUE(WriteEnvironmentUpdate(table_, &context_, path.c_str()));
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  // The lines that clear the old strings come first, in table order, then those that set the
  // values. PATH and OTHER were never used and do not appear. NL now holds a line break, which a
  // SET line cannot carry, so it is neither cleared nor set. AMP had no old string and is only
  // set.
  EXPECT_EQ(content.str(),
            "SET \"COUNT=\"\n"
            "SET \"P.X=\"\n"
            "SET \"GONE=\"\n"
            "SET \"COUNT=6\"\n"
            "SET \"P.X=1\"\n"
            "SET \"AMP=a&b%%\"\n");
  std::remove(path.c_str());
}

// An update takes the old strings of an array out in one pass; one at a
// time, each moved every string after it (83 s here).
TEST_F(EnvironmentTest, UpdateOfAnArrayOfManyRowsIsLinear) {
  constexpr int kRows = 1000000;
  std::vector<std::string> strings{"OTHER=1"};
  for (int k = 0; k < kRows; k++)
    strings.push_back("BIG[" + std::to_string(k) + "]=x");
  Make(strings);
  int32_t min = 0;
  // Asking for the variable reads all the rows before the clock starts, so the update alone is
  // timed.
  ASSERT_EQ(GetSpan(Env("BIG"), &min), kRows - 1);
  const auto start = std::chrono::steady_clock::now();
  UpdateEnvironmentStrings(table_);
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  // The limit is wide enough for a slow machine, yet well under the time of the one-by-one way.
  EXPECT_LT(seconds, 30.0);
  ASSERT_EQ(table_->count, static_cast<uint32_t>(kRows) + 1);
  EXPECT_STREQ(table_->strings[0], "OTHER=1");
  EXPECT_STREQ(table_->strings[1], "BIG[0]=x");
  EXPECT_EQ(table_->strings[kRows], "BIG[" + std::to_string(kRows - 1) + "]=x");
  // A null pointer follows the last string; OTHER takes index 0, so the rows fill 1 to kRows.
  EXPECT_EQ(table_->strings[kRows + 1], nullptr);
}

// Each of the many strings of one array holds a line break, and another
// array has as many strings: the update leaves the first out without
// comparing each string of the second with each of the first.
TEST_F(EnvironmentTest, UpdateFileOfArraysOfManyRowsIsLinear) {
  constexpr int kRows = 150000;
  std::vector<std::string> strings{"COUNT=5"};
  for (int k = 0; k < kRows; k++) {
    // The value is quoted, so its \n is read as an escape and becomes a real line break.
    strings.push_back("ROWS[" + std::to_string(k) + "]=\"a\\nb\"");
    strings.push_back("LIST[" + std::to_string(k) + "]=x");
  }
  Make(strings);
  SetInt(Env("COUNT"), 6);
  int32_t min = 0;
  ASSERT_EQ(GetSpan(Env("ROWS"), &min), kRows - 1);
  ASSERT_EQ(GetSpan(Env("LIST"), &min), kRows - 1);
  std::string path = ::testing::TempDir() + "environment_rows.bat";
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(WriteEnvironmentUpdate(table_, &context_, path.c_str()));
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  EXPECT_LT(seconds, 30.0);
  // Writing the file leaves the table's own strings as they were.
  EXPECT_EQ(table_->count, 2u * kRows + 1);
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  // COUNT and the LIST rows each give one clearing and one setting line: 2 * 150000 + 2 = 300002.
  // The clearing lines take 0 to kRows, so the first setting line is at kRows + 1. The ROWS
  // strings give none.
  ASSERT_EQ(lines.size(), 2u * kRows + 2);
  EXPECT_EQ(lines[0], "SET \"COUNT=\"");
  EXPECT_EQ(lines[1], "SET \"LIST[0]=\"");
  EXPECT_EQ(lines[kRows + 1], "SET \"COUNT=6\"");
  EXPECT_EQ(lines.back(), "SET \"LIST[" + std::to_string(kRows - 1) + "]=x\"");
  for (const std::string& line : lines)
    ASSERT_EQ(line.find("ROWS"), std::string::npos) << line;
  file.close();
  std::remove(path.c_str());
}

TEST_F(EnvironmentTest, UpdateFileThatCannotBeMadeRaises6002) {
  Make({"A=1"});
  Env("A");
  // The directory does not exist, so the file cannot be created; the call returns false and also
  // leaves the error pending in the context.
  EXPECT_FALSE(WriteEnvironmentUpdate(table_, &context_, "no/such/dir/x.bat"));
  EXPECT_EQ(g_errors,
            "6002: Unable to open environment-variable update file "
            "\"no/such/dir/x.bat\"");
  EXPECT_EQ(context_.state, kStateError);
}

}  // namespace
