// The console routing on the host console, its terminal replaced by pipes:
// characters and lines from the key queue with echo and editing, the key
// wait, writes to the console and to standard error's message boxes, and
// the C library's own operations for other streams.
#include "stdlib/console_routing.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/run_flags.h"
#include "base/standard_streams.h"
#include "console/key_queue.h"
#include "host_console_fixture.h"

namespace {

constexpr int kEnter = 13;
constexpr int kBackspace = 8;
constexpr int kCtrlZ = 26;

class ConsoleRoutingTest : public HostConsoleTest {
 protected:
  void SetUp() override {
    HostConsoleTest::SetUp();
    if (HasFatalFailure()) return;
    g_quitFlag = false;
    g_breakFlag = false;
  }
  void TearDown() override {
    g_quitFlag = false;
    g_breakFlag = false;
    // The end-of-input state is queried without a console or context, so it outlasts a test. A
    // test that ended on -1 would otherwise leave it set for the next one.
    ConsoleClearEnd();
    HostConsoleTest::TearDown();
  }

  // Puts codes straight into the queue, bypassing the terminal pipe, so codes are read exactly as
  // listed here.
  void Keys(std::initializer_list<int> codes) {
    for (int code : codes) ConsoleKeysOf(console_)->PushKey(code);
  }
  int QueuedKeys() { return ConsoleKeysOf(console_)->Count(); }
  int Get() { return ConsoleGetChar(&top_, stdin); }
};

// Keys typed at a terminal are echoed to it as a read takes them.
class TypedRoutingTest : public TypedConsoleTest {
 protected:
  void Keys(std::initializer_list<int> codes) {
    for (int code : codes) ConsoleKeysOf(console_)->PushKey(code);
  }
};

TEST_F(ConsoleRoutingTest, EnterReadsAsCarriageReturnThenLineFeed) {
  // One Enter key gives two characters. The queue is already empty after the 13, so the 10 is
  // remembered outside it.
  Keys({'a', kEnter});
  EXPECT_EQ(Get(), 'a');
  EXPECT_EQ(Get(), 13);
  EXPECT_EQ(QueuedKeys(), 0);
  EXPECT_EQ(Get(), 10);  // no key taken for it
  EndInput();
  // Closing the input does not set the end state by itself; the read that finds nothing does.
  EXPECT_FALSE(ConsoleAtEnd());
  EXPECT_EQ(Get(), -1);
  EXPECT_TRUE(ConsoleAtEnd());
}

TEST_F(ConsoleRoutingTest, CtrlZEndsInputUntilTheNextKey) {
  // Ctrl+Z is taken from the queue and read as -1, and the 'b' behind it is still readable and
  // clears the end state.
  Keys({kCtrlZ, 'b'});
  EXPECT_EQ(Get(), -1);
  EXPECT_TRUE(ConsoleAtEnd());
  EXPECT_EQ(Get(), 'b');
  EXPECT_FALSE(ConsoleAtEnd());
}

TEST_F(ConsoleRoutingTest, UngetPutsAKeyInFrontExceptACarriageReturn) {
  Keys({'a'});
  // Both calls return their argument as if it had been put back, but the queue still holds only
  // the 'a'.
  EXPECT_EQ(ConsoleUngetChar(&top_, 13, stdin), 13);
  EXPECT_EQ(ConsoleUngetChar(&top_, -1, stdin), -1);
  EXPECT_EQ(QueuedKeys(), 1);
  EXPECT_EQ(ConsoleUngetChar(&top_, 'z', stdin), 'z');
  EXPECT_EQ(Get(), 'z');
  EXPECT_EQ(Get(), 'a');
  // A full queue keeps its size and loses the key at its back.
  for (int k = 0; k < KeyQueue::kKeyQueueSize; ++k)
    Keys({k == 4999 ? 'L' : 'k'});
  // The 'L' went in at index 4999, the back of a queue of 5000 keys. Pushing 'f' in front drops
  // it, so draining the queue ends on a 'k'. If kKeyQueueSize changes, the 4999 has to change with
  // it, or the 'L' no longer marks the back.
  ConsoleUngetChar(&top_, 'f', stdin);
  EXPECT_EQ(QueuedKeys(), KeyQueue::kKeyQueueSize);
  EXPECT_EQ(Get(), 'f');
  int last = 0;
  while (QueuedKeys()) last = Get();
  EXPECT_EQ(last, 'k');
}

TEST_F(TypedRoutingTest, ALineIsEditedAndEchoedAsTyped) {
  Keys({kBackspace, 'a', 'b', kBackspace, 'c', kEnter, 'n'});
  char line[16];
  testing::internal::CaptureStdout();
  char* got = ConsoleGetLine(&top_, line, sizeof line, stdin);
  ASSERT_EQ(got, line);
  EXPECT_STREQ(line, "ac\n");
  // The backspace at the start has nothing to take back and is not echoed;
  // the other blanks the character it goes back over.
  EXPECT_EQ(Shown(), "ab\b \bc\n");
  // The terminal is not standard output here: nothing typed goes there.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(ConsoleKeysOf(console_)->Count(), 1);
}

// Input from a pipe is data, not typing: nothing is echoed.
TEST_F(ConsoleRoutingTest, ALineStopsAtItsSizeAndAtTheEnd) {
  Keys({'a', 'b', 'c', 'd'});
  char line[8];
  testing::internal::CaptureStdout();
  EXPECT_STREQ(ConsoleGetLine(&top_, line, 3, stdin), "ab");
  EndInput();
  EXPECT_STREQ(ConsoleGetLine(&top_, line, sizeof line, stdin), "cd");
  EXPECT_EQ(ConsoleGetLine(&top_, line, sizeof line, stdin), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ConsoleRoutingTest, KeyWaitingShowsTheFrontKeyAndLeavesIt) {
  EXPECT_EQ(ConsoleKeyWaiting(&top_), 0);
  Keys({'a'});
  EXPECT_EQ(ConsoleKeyWaiting(&top_), 97);
  EXPECT_EQ(ConsoleReadKey(&top_), 97);
  EXPECT_EQ(ConsoleKeyWaiting(&top_), 0);
}

TEST_F(ConsoleRoutingTest, TheKeyWaitEndsOnQuitBreakErrorOrExit) {
  // The queue is empty and the input still open, so the -1 can only come from the flag; without it
  // the call would wait.
  g_quitFlag = true;
  EXPECT_EQ(ConsoleReadKey(&top_), -1);
  g_quitFlag = false;
  g_breakFlag = true;
  EXPECT_EQ(ConsoleReadKey(&top_), -1);
  g_breakFlag = false;
  for (uint16_t state : {kStateError, kStateExit}) {
    top_.state = state;
    EXPECT_EQ(ConsoleReadKey(&top_), -1);
  }
  top_.state = kStateNone;
  Keys({'q'});
  g_quitFlag = true;
  EXPECT_EQ(ConsoleReadKey(&top_), 'q');  // a queued key is still read
}

TEST_F(ConsoleRoutingTest, TheKeyWaitReadsTypedKeys) {
  ASSERT_EQ(write(input_[1], "x\n", 2), 2);
  EXPECT_EQ(ConsoleReadKey(&top_), 'x');
  // The line feed typed at the terminal arrives as 13. No 10 follows it here, since the next read
  // already meets the end, while ConsoleGetChar adds one.
  EXPECT_EQ(ConsoleReadKey(&top_), 13);
  EndInput();
  EXPECT_EQ(ConsoleReadKey(&top_), -1);
}

TEST_F(TypedRoutingTest, ReadKeyEchoShowsTheKey) {
  Keys({'e'});
  EXPECT_EQ(ConsoleReadKeyEcho(&top_), 'e');
  EXPECT_EQ(Shown(), "e");
  EndInput();
  EXPECT_EQ(ConsoleReadKeyEcho(&top_), -1);
}

TEST_F(ConsoleRoutingTest, ABlockReadCountsWholeElements) {
  Keys({'a', 'b', 'c', 'd', 'e', kCtrlZ});
  char buffer[8] = {};
  // Five characters arrive before Ctrl+Z ends the read. With elements of 2 bytes that is 5 / 2 = 2
  // whole elements, but the fifth byte is stored too, and the zeroed buffer supplies the
  // terminator.
  EXPECT_EQ(ConsoleRead(&top_, buffer, 2, 4, stdin), 2u);
  EXPECT_STREQ(buffer, "abcde");
}

TEST_F(ConsoleRoutingTest, StandardErrorShowsOneBoxPerWrite) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(ConsoleWrite(&top_, "a", 1, 1, stderr), 1u);
  // The return value counts all 4 bytes, but the box shows the text only up to the embedded null.
  // The line feed after each box's text is not counted either, as the 3 for "n=5" shows.
  EXPECT_EQ(ConsoleWrite(&top_, "bc\0d", 1, 4, stderr), 4u);
  EXPECT_EQ(ConsoleFormat(&top_, stderr, "%s=%d", "n", 5), 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "a\nbc\nn=5\n");
}

TEST_F(ConsoleRoutingTest, AFormattedTextIsNeverCut) {
  const std::string name(5000, 'n');
  testing::internal::CaptureStderr();
  const int n = ConsoleFormat(
      &top_, stderr, "1607: Variable \"%s\" is undefined.", name.c_str());
  const std::string shown = testing::internal::GetCapturedStderr();
  // The fixed text is 16 characters before the name and 15 after it, 31 in all.
  EXPECT_EQ(n, 5000 + 31);
  EXPECT_EQ(shown, "1607: Variable \"" + name + "\" is undefined.\n");
}

TEST_F(ConsoleRoutingTest, OtherStreamsGetTheCLibrarysOperations) {
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ConsoleWrite(&top_, "x\ny\r\n", 1, 5, f), 5u);
  // The null character is written as a real byte and counted, which makes the file 6 bytes long.
  EXPECT_EQ(ConsoleFormat(&top_, f, "%c", 0), 1);
  // C requires a repositioning call between writing a stream and reading it.
  rewind(f);
  EXPECT_EQ(ConsoleGetChar(&top_, f), 'x');
  // The 'q' takes the place of the 'x' just read, so the next line is "q\n".
  EXPECT_EQ(ConsoleUngetChar(&top_, 'q', f), 'q');
  char line[8];
  EXPECT_STREQ(ConsoleGetLine(&top_, line, sizeof line, f), "q\n");
  EXPECT_STREQ(ConsoleGetLine(&top_, line, sizeof line, f), "y\r\n");
  char rest[4];
  // One byte is left of the 4 asked for, so the count is 1.
  EXPECT_EQ(ConsoleRead(&top_, rest, 1, 4, f), 1u);
  EXPECT_EQ(rest[0], '\0');
  EXPECT_EQ(ConsoleGetChar(&top_, f), -1);
  fclose(f);
  EXPECT_EQ(QueuedKeys(), 0);
}

// The interpreter's own texts go where the script's stderr goes: to the
// message boxes while it is the console's, whole, and into the file it was
// reopened to.
TEST_F(ConsoleRoutingTest, InterpreterMessagesFollowStandardError) {
  // The "|" is the fixture's mark after each message. A single mark after 3000 characters shows
  // that the text was not split.
  const std::string name(3000, 'n');
  WriteStandardError(&top_, name.c_str());
  EXPECT_EQ(errors(), name + "|");
  // Emptied so that the later check for no errors proves that nothing written after the freopen
  // reached a box.
  errors().clear();
  const std::string path = testing::TempDir() + "console_routing_stderr.txt";
  Var* err = G("stderr");
  // A successful freopen returns the value of the stream it was given, so the same variable still
  // names standard error.
  EXPECT_EQ(CallInt("freopen",
                    {Lit(("\"" + path + "\"").c_str()), Lit("\"w\""), err}),
            VekGetLong(err));
  WriteStandardError(&top_, "5102: File variable is not valid");
  WriteStandardError(&top_, "Error near: File \"x\", Line Number 3");
  // Closing flushes the two messages to the file before it is read below. They stand there back to
  // back, as no separator is added.
  EXPECT_EQ(CallInt("fclose", {err}), 0);
  EXPECT_EQ(errors(), "");
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  EXPECT_EQ(text.str(),
            "5102: File variable is not validError near: File \"x\", Line "
            "Number 3");
  std::remove(path.c_str());
  // Once the script has closed its standard error, messages go to the boxes again.
  WriteStandardError(&top_, "a box again");
  EXPECT_EQ(errors(), "a box again|");
}

// The scanning functions read the console's typed lines like fgets, with
// echo; what a scan leaves of a line is read next.
TEST_F(TypedRoutingTest, ScanfReadsTypedLinesAsTheyAreNeeded) {
  ASSERT_EQ(write(input_[1], "12\r34 rest\r", 11), 11);
  Var* x = G("x");
  Var* y = G("y");
  const int32_t n = CallInt("scanf", {Lit("\"%d %d\""), x, y});
  Var* rest = Call("gets", {}).value;
  EXPECT_EQ(n, 2);
  EXPECT_EQ(VekGetLong(x), 12);
  EXPECT_EQ(VekGetLong(y), 34);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(Text(rest), " rest");
  EXPECT_EQ(Shown(), "12\n34 rest\n");  // the rest is not echoed twice
  EndInput();
  EXPECT_EQ(CallInt("scanf", {Lit("\"%d\""), x}), -1);
  EXPECT_EQ(CallInt("feof", {G("stdin")}), 16);
}

}  // namespace
