// Raising errors into a context: first error wins, the conditional raise,
// library errors and the position line.
#include "base/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/context.h"
#include "base/messages.h"
#include "base/standard_streams.h"
#include "frontend/token.h"

namespace {

// Drives the error raising functions against a fresh context per test and checks two results: the
// state left in the context and the texts handed to the standard error writer. The fixture
// installs a writer that appends each text to this shared vector, so one element is one write, and
// a message and its position line count as two. The vector outlives a single test, which is why it
// is emptied before each one.
std::vector<std::string> g_written;

void Capture(Context*, const char* text) { g_written.push_back(text); }

class ErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_written.clear();
    SetStandardErrorWriter(Capture);
  }
  void TearDown() override { SetStandardErrorWriter(nullptr); }
  Context context{};
};

TEST_F(ErrorsTest, FirstErrorWins) {
  RaiseError(&context, kMsgVariableUndefined, "x");
  // The state is already kStateError here, so this raise writes nothing and the vector keeps its
  // single entry.
  RaiseError(&context, kMsgDivideByZero);
  EXPECT_EQ(context.state, kStateError);
  ASSERT_EQ(g_written.size(), 1u);
  EXPECT_EQ(g_written[0], "1607: Variable \"x\" is undefined.");
}

TEST_F(ErrorsTest, IndexZeroOnlyMarks) {
  RaiseError(&context, 0);
  EXPECT_EQ(context.state, kStateError);
  EXPECT_TRUE(g_written.empty());
}

TEST_F(ErrorsTest, PlainRaiseReplacesExitConditionalDoesNot) {
  context.state = kStateExit;
  RaiseErrorIfNone(&context, kMsgFunctionNotFound, "f");
  EXPECT_EQ(context.state, kStateExit);
  EXPECT_TRUE(g_written.empty());
  RaiseError(&context, kMsgFunctionNotFound, "f");
  EXPECT_EQ(context.state, kStateError);
  EXPECT_EQ(g_written,
            std::vector<std::string>{"1403: Could not locate function \"f\"."});
}

TEST_F(ErrorsTest, LibraryErrorIsWrittenWhateverTheState) {
  RaiseError(&context, kMsgDivideByZero);
  // Unlike a second RaiseError, this call still writes while the divide error is pending, so the
  // size becomes 2.
  VekLibErrorPrintf(&context, MessageText(kMsgParameterCount), 4, "strlen");
  ASSERT_EQ(g_written.size(), 2u);
  EXPECT_EQ(g_written[1],
            "5001: Invalid parameter count 4 passed to function \"strlen\".");
}

TEST_F(ErrorsTest, LongTextsAreWrittenWhole) {
  std::string name(5000, 'n');
  RaiseError(&context, kMsgVariableUndefined, name.c_str());
  ASSERT_EQ(g_written.size(), 1u);
  EXPECT_EQ(g_written[0], "1607: Variable \"" + name + "\" is undefined.");
}

TEST_F(ErrorsTest, PositionFromMarkersBeforeTheCurrentToken) {
  static char file[] = "dir/x.vek";
  Token f{kTokFile, reinterpret_cast<intptr_t>(file), nullptr, nullptr,
          nullptr};
  Token l{kTokLine, 7, &f, nullptr, nullptr};
  Token t{kTokSemicolon, 0, &l, nullptr, nullptr};
  // The tokens are linked both ways. The position is found by going back from the semicolon to the
  // line marker, whose data is 7, and on to the file marker, whose data is the address of the
  // name.
  f.next = &l;
  l.next = &t;
  context.currentToken = &t;
  RaiseError(&context, kMsgDivideByZero);
  EXPECT_EQ(g_written, (std::vector<std::string>{
                           "1702: Cannot divide by zero.",
                           "Error near: File \"dir/x.vek\", Line Number 7"}));
}

TEST_F(ErrorsTest, CodeGivenAsTextHasNoPosition) {
  // A file marker with data 0 carries no name, so the line marker's 1 is not reported either and
  // only the message is written.
  Token f{kTokFile, 0, nullptr, nullptr, nullptr};
  Token l{kTokLine, 1, &f, nullptr, nullptr};
  f.next = &l;
  context.currentToken = &l;
  RaiseError(&context, kMsgDivideByZero);
  EXPECT_EQ(g_written.size(), 1u);
}

TEST_F(ErrorsTest, ReadingPositionWinsWhileTokenizing) {
  context.readingFile = "a.vek";
  context.readingLine = 3;
  RaiseError(&context, kMsgEndCommentNeverFound);
  ASSERT_EQ(g_written.size(), 2u);
  EXPECT_EQ(g_written[1], "Error near: File \"a.vek\", Line Number 3");
}

TEST(Messages, TableEntriesByNumber) {
  EXPECT_STREQ(MessageText(kMsgResourceStringNotFound),
               "Resource String Not Found.");
  EXPECT_STREQ(MessageText(kMsgStackTooLow),
               "8000: Stack space is too low to continue.");
  EXPECT_STREQ(MessageText(kMsgUnterminatedString),
               "1105: No terminating <%c> for string %s.");
  EXPECT_STREQ(MessageText(kMsgHintWholeNumber), "Must be a whole number");
  // The count itself is past the last entry and yields the text of entry 0.
  EXPECT_STREQ(MessageText(kMessageCount), MessageText(0));
}

}  // namespace
