// Interpret through the library call: the mode bits it hands the program
// run, what it returns, and where loaded code ends up.
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/call.h"
#include "library_test_support.h"

namespace {

class InterpretTest : public LibraryTest {
 protected:
  int32_t Interpret(const char* code, const char* mode) {
    return mode ? CallInt("Interpret", {Lit(code), Lit(mode)})
                : CallInt("Interpret", {Lit(code)});
  }
};

TEST_F(InterpretTest, ReturnsTheProgramsResultOrMinusOne) {
  const struct {
    const char* code;
    const char* mode;  // null: not passed
    int32_t result;
    const char* error;  // the start of the message shown, or ""
  } cases[] = {
      {"\"return 5;\"", "2", 5, ""},
      // Neither bit: the form decides. A second word that starts with an
      // operator makes code, any other a file name with an argument.
      {"\"x = 3; return x;\"", nullptr, 3, ""},
      {"\"return 5;\"", nullptr, -1,
       "0001: Unable to open source file \"return.vek\""},
      {"\"main() { return 6; }\"", "2", 6, ""},
      {"\"exit(7);\"", "2", 7, ""},
      {"\"x = 1;\"", "2", 0, ""},
      {"\"return _argc;\"", "2", 1, ""},
      // The program-of-its-own bits without effect on the result.
      {"\"return 4;\"", "0x26", 4, ""},
      {"\"nosuch();\"", "2", -1, "1403: Could not locate function \"nosuch\"."},
      {"\"x = 1; /* open\"", "2", -1, "1003: "},
      {"\"no_such_program_file\"", "1", -1,
       "0001: Unable to open source file \"no_such_program_file.vek\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    errors().clear();
    EXPECT_EQ(Interpret(c.code, c.mode), c.result);
    EXPECT_EQ(errors().substr(0, strlen(c.error)), c.error);
    EXPECT_EQ(top_.state, kStateNone) << "the calling program goes on";
  }
}

TEST_F(InterpretTest, LoadedFunctionsStayAndOwnProgramsTakeThemAlong) {
  EXPECT_EQ(Interpret("\"kept() { return 1; } return 2;\"", "0x0A"), 2);
  EXPECT_NE(FindFunction(&top_, "kept", false), nullptr);
  EXPECT_EQ(Interpret("\"gone() { return 1; } return 3;\"", "2"), 3);
  EXPECT_EQ(FindFunction(&top_, "gone", false), nullptr);
  // A program's new globals stay its own; loaded code's are the program's.
  EXPECT_EQ(Interpret("\"own = 1;\"", "2"), 0);
  EXPECT_EQ(FindVar(top_.globals, "own"), nullptr);
  EXPECT_EQ(Interpret("\"loaded = 1;\"", "8"), 0);
  EXPECT_NE(FindVar(top_.globals, "loaded"), nullptr);
  // With fresh globals even loaded code leaves none behind.
  EXPECT_EQ(Interpret("\"fresh = 1;\"", "0x28"), 0);
  EXPECT_EQ(FindVar(top_.globals, "fresh"), nullptr);
  EXPECT_EQ(errors(), "");
}

TEST_F(InterpretTest, ChecksItsArguments) {
  EXPECT_EQ(Call("Interpret", {Set("n", "5")}).value, nullptr);
  EXPECT_EQ(errors(),
            "5002: Error with parameter 1 (n) in function \"Interpret\": "
            "Must be an array of characters.|");
  errors().clear();
  top_.state = kStateNone;
  EXPECT_EQ(Call("Interpret", {Lit("\"return 1;\""), Lit("2.0")}).value,
            nullptr);
  EXPECT_EQ(errors(),
            "5002: Error with parameter 2 in function \"Interpret\": "
            "Must be a whole number.|");
}

// The core table's last rows, in their places after Bound (spawn, which
// goes between SplitFileName and suspend, belongs to the processes).
TEST_F(InterpretTest, TheLastCoreRowsInOrderWithTheirRanges) {
  const struct {
    const char* name;
    uint8_t minArgs;
    int8_t maxArgs;
  } rows[] = {
      {"Bound", 0, 0},         {"Directory", 0, 4}, {"FullPath", 1, 1},
      {"SplitFileName", 1, 1}, {"suspend", 1, 1},   {"Interpret", 1, 2},
  };
  const LibraryFunction* previous = nullptr;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const LibraryFunction* row = FindLibraryFunction(&top_, r.name, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->minArgs, r.minArgs);
    EXPECT_EQ(row->maxArgs, r.maxArgs);
    if (previous) {
      EXPECT_LT(previous, row) << "one table, in this order";
      EXPECT_LT(row - previous, 3);
    }
    previous = row;
  }
}

}  // namespace
