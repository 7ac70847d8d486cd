// The scripts' console functions on the host console, with the terminal
// replaced by pipes.
#include <unistd.h>

#include <string>

#include "base/run_flags.h"
#include "console/key_queue.h"
#include "host_console_fixture.h"
#include "library/screen_functions.h"
#include "stdlib/console_keys.h"

namespace {

// Runs the scripts' key and screen functions against a console whose input and output are pipes.
// Keys reach them in two ways: pushed straight onto the console's key queue, or written to the
// input pipe, where they stay until a function polls. The screen functions are registered from
// this table, and the {col, row} structure they return is flattened to text for comparison. The
// libraries are added to top_ only after the base fixture's SetUp has succeeded.
const LibraryFunction kScreenFunctions[] = {
    {"ScreenClear", Lib_ScreenClear, 0, 0},
    {"ScreenCursor", Lib_ScreenCursor, 0, 2},
    {"ScreenSize", Lib_ScreenSize, 0, 3},
    {nullptr, nullptr, 0, 0},
};

class ConsoleFunctionsTest : public HostConsoleTest {
 protected:
  void SetUp() override {
    HostConsoleTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so without this check
    // the libraries would be registered on a half-made console.
    if (HasFatalFailure()) return;
    RegisterConsoleKeysLibrary(&top_);
    VekAddLibrary(&top_, kScreenFunctions, nullptr, nullptr);
    // The flag is global and outlives a test: left set, it would end the next test's getch with
    // -1.
    g_quitFlag = false;
  }
  void TearDown() override {
    g_quitFlag = false;
    HostConsoleTest::TearDown();
  }

  KeyQueue* Keys() { return ConsoleKeysOf(console_); }
  void Type(const char* text) {
    ASSERT_EQ(write(input_[1], text, strlen(text)),
              static_cast<ssize_t>(strlen(text)));
  }

  // The {col, row} structure a call returned, as "col row", after checking
  // the members are exactly col and row, in that order.
  std::string ColumnRow(const char* name, std::initializer_list<Var*> args) {
    CallResult r = Call(name, args);
    // A function returning a string cannot use ASSERT, so a failure comes back as text that then
    // differs from the expected one.
    if (!r.value) return "no value";
    if (VekDataType(r.value) != kTypeStruct) return "not a structure";
    MemberList* members = VekStructMembers(r.value);
    std::string text;
    const char* member = nullptr;
    for (Var* m = VekNextMember(members, nullptr, &member); m;
         m = VekNextMember(members, m, &member)) {
      text += std::string(text.empty() ? "" : " ") + member + "=" +
              std::to_string(VekGetLong(m));
    }
    return text;
  }
};

TEST_F(ConsoleFunctionsTest, ScreenCursorClampsToTheConsole) {
  // The cases run in order on one cursor. On the 80 by 25 console 500 is cut to column 79 and 30
  // to row 24. The negative values give 79 and 24 too, which is also where the case before left
  // the cursor, so keep the order.
  struct Case {
    std::initializer_list<const char*> args;
    const char* result;
  } cases[] = {
      {{}, "col=0 row=0"},           {{"500", "0"}, "col=79 row=0"},
      {{"-1"}, "col=79 row=0"},      {{"5", "30"}, "col=5 row=24"},
      {{"3", "-2"}, "col=3 row=24"}, {{"2.7", "1"}, "col=2 row=1"},
  };
  for (const Case& c : cases) {
    std::vector<Var*> args;
    for (const char* text : c.args) args.push_back(Lit(text));
    std::string result;
    // An initializer_list cannot be built from a vector's contents at run time, so each argument
    // count is spelled out.
    switch (args.size()) {
      case 0:
        result = ColumnRow("ScreenCursor", {});
        break;
      case 1:
        result = ColumnRow("ScreenCursor", {args[0]});
        break;
      default:
        result = ColumnRow("ScreenCursor", {args[0], args[1]});
        break;
    }
    EXPECT_EQ(result, c.result) << args.size();
  }
  EXPECT_EQ(errors(), "");
}

TEST_F(ConsoleFunctionsTest, ScreenCursorWantsNumbers) {
  EXPECT_EQ(ColumnRow("ScreenCursor", {Lit("\"x\"")}), "no value");
  EXPECT_NE(errors().find("5002"), std::string::npos) << errors();
}

TEST_F(ConsoleFunctionsTest, ScreenSizeReportsTheConsoleSize) {
  EXPECT_EQ(ColumnRow("ScreenSize", {}), "col=80 row=25");
  // The terminal keeps its own size.
  EXPECT_EQ(ColumnRow("ScreenSize", {Lit("40"), Lit("10")}), "col=80 row=25");
  EXPECT_EQ(ColumnRow("ScreenSize", {Lit("40"), Lit("10"), Lit("500")}),
            "col=80 row=25");
  EXPECT_EQ(errors(), "");
}

TEST_F(ConsoleFunctionsTest, ScreenSizeWithOneArgumentMissesTheSecond) {
  // None, two and three arguments are accepted in the test above; one alone gives an error and no
  // value.
  EXPECT_EQ(ColumnRow("ScreenSize", {Lit("40")}), "no value");
  EXPECT_NE(errors().find("1404"), std::string::npos) << errors();
}

TEST_F(ConsoleFunctionsTest, KbhitShowsTheWaitingKeyAndLeavesIt) {
  EXPECT_EQ(CallInt("kbhit", {}), 0);
  Keys()->PushKey('a');
  EXPECT_EQ(CallInt("kbhit", {}), 97);
  EXPECT_EQ(CallInt("kbhit", {}), 97);
  EXPECT_EQ(CallInt("getch", {}), 97);
  EXPECT_EQ(CallInt("kbhit", {}), 0);
  Keys()->PushKey(0x170);
  EXPECT_EQ(CallInt("kbhit", {}), 0x170);
}

TEST_F(ConsoleFunctionsTest, KbhitPollsTheTerminal) {
  Type("k");
  EXPECT_EQ(Keys()->Count(), 0);  // nothing has moved the key yet
  EXPECT_EQ(CallInt("kbhit", {}), 'k');
  EXPECT_EQ(CallInt("getch", {}), 'k');
}

TEST_F(ConsoleFunctionsTest, GetchWaitsForTypedKeys) {
  Type("x\n");
  EXPECT_EQ(CallInt("getch", {}), 'x');
  EXPECT_EQ(CallInt("getch", {}), 13);  // Enter
  // With the pipe still open, the next getch would wait forever; its end turns the wait into -1.
  EndInput();
  EXPECT_EQ(CallInt("getch", {}), -1);
}

TEST_F(ConsoleFunctionsTest, GetchIsInterruptedByQuitOrAPendingError) {
  // No key is queued and the pipe stays open, so the flag alone can end this wait.
  g_quitFlag = true;
  EXPECT_EQ(CallInt("getch", {}), -1);
  // Keys already queued are still read.
  Keys()->PushKey('q');
  EXPECT_EQ(CallInt("getch", {}), 'q');
  g_quitFlag = false;
  top_.state = kStateError;
  EXPECT_EQ(CallInt("getch", {}), -1);
  top_.state = kStateNone;
}

class TypedFunctionsTest : public TypedConsoleTest {
 protected:
  void SetUp() override {
    TypedConsoleTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterConsoleKeysLibrary(&top_);
  }
};

// The echo goes to the terminal the key was typed at.
TEST_F(TypedFunctionsTest, GetcheEchoesTheLowByte) {
  ConsoleKeysOf(console_)->PushKey('x');
  ConsoleKeysOf(console_)->PushKey(0x170);
  EXPECT_EQ(CallInt("getche", {}), 'x');
  EXPECT_EQ(CallInt("getche", {}), 0x170);
  // 0x170 comes back whole, but its echo is the low byte, 0x70, which is 'p'.
  EXPECT_EQ(Shown(), "xp");
  EndInput();
  EXPECT_EQ(CallInt("getche", {}), -1);
}

// A key from a pipe is not echoed.
TEST_F(ConsoleFunctionsTest, GetcheFromAPipeEchoesNothing) {
  Keys()->PushKey('x');
  testing::internal::CaptureStdout();
  EXPECT_EQ(CallInt("getche", {}), 'x');
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ConsoleFunctionsTest, ScreenClearWritesNothingWithoutATerminal) {
  Call("ScreenClear", {});
  Call("ScreenCursor", {Lit("1"), Lit("1")});
  // Reading an empty pipe blocks while its write end is open. Once that is closed, read returns 0
  // if nothing was written and 1 if a single byte was.
  close(output_[1]);
  output_[1] = -1;
  char c;
  EXPECT_EQ(read(output_[0], &c, 1), 0);
}

}  // namespace
