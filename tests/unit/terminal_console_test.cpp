// The host's terminal console, driven through a pseudo-terminal: keys typed
// on the master side are read as console key codes on the slave side.
#include "platform/posix/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/run_flags.h"
#include "console/key_queue.h"

namespace {

using Keys = std::vector<int>;

// Gives each test a fresh pseudo-terminal: the test types and looks at the screen on the master,
// while the console reads and writes the slave. The break and quit flags are global, so they are
// cleared on both sides of a test.
class TerminalConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // Access has to be granted and the pair unlocked before the slave can be opened by its name.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    posix::TerminalUseDescriptors(slave, slave);
    g_breakFlag = false;
    g_quitFlag = false;
    // Looking for a key puts the terminal into key mode before anything is
    // typed, as a script's first kbhit or getch does.
    EXPECT_EQ(posix::TerminalKeyWaiting(), 0);
  }
  void TearDown() override {
    // The console goes back to the standard descriptors before these are closed, so it is never
    // left with a descriptor number that may be reused.
    posix::TerminalUseDescriptors(STDIN_FILENO, STDOUT_FILENO);
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
    g_breakFlag = false;
    g_quitFlag = false;
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  // Waits for each key, but stops at a negative result, so a console that ends early gives a short
  // list instead of an endless loop.
  Keys ReadKeys(size_t count) {
    Keys keys;
    while (keys.size() < count) {
      int key = posix::TerminalReadKey(true);
      if (key < 0) break;
      keys.push_back(key);
    }
    return keys;
  }
  // What the program wrote to the terminal.
  std::string Screen() {
    std::string text;
    char buffer[256];
    struct pollfd fd = {master, POLLIN, 0};
    // Output counts as complete after 200 ms of silence. The bytes read are used up, so a second
    // call shows only what was written since the first.
    while (poll(&fd, 1, 200) > 0) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, n);
    }
    return text;
  }

  int master = -1;
  int slave = -1;
};

// Characters keep their byte value, while the special keys shown have codes above 0x100. Several
// sequences can mean one key, as "\x1b[A" and "\x1bOA" both give 0x126, and modifiers are dropped,
// so "\x1b[1;5A" gives 0x126 too. The last case is built with its length because it starts with a
// zero byte, which yields no key.
TEST_F(TerminalConsoleTest, KeysReadAsConsoleKeyCodes) {
  struct Case {
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"a", {97}},
      {"\r", {13}},
      {"\x7f", {8}},
      {"\x1a\x11\x16", {26, 17, 22}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {0x126, 0x128, 0x127, 0x125}},
      {"\x1bOA\x1bOD", {0x126, 0x125}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {0x124, 0x123, 0x124, 0x123}},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {0x124, 0x123, 0x124, 0x123}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x12D, 0x12E, 0x121, 0x122}},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {0x170, 0x171, 0x172, 0x173}},
      {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~", {0x170, 0x174, 0x175, 0x179}},
      {"\x1b[23~\x1b[24~\x1b[28~\x1b[29~", {0x17A, 0x17B, 0x17E, 0x17F}},
      {"\x1b[[A\x1b[[E", {0x170, 0x174}},
      {"\x1b[1;5A\x1b[1;2P\x1b[3;5~", {0x126, 0x170, 0x12E}},
      {"\x1b[Z", {0x109}},
      {"\x1b[99~x\x1b[?1;2cy", {'x', 'y'}},  // unknown sequences vanish
      {"\x1bOM\x1bOp\x1bOk", {13, '0', '+'}},
      {"\xe9", {0xE9}},
      {std::string("\0z", 2), {'z'}},
  };
  for (const Case& c : cases) {
    Type(c.bytes);
    std::string shown = ::testing::PrintToString(c.bytes);
    EXPECT_EQ(ReadKeys(c.keys.size()), c.keys) << shown;
    // ReadKeys takes just the expected number, so this catches a sequence that produced an extra
    // key or left bytes behind.
    EXPECT_EQ(posix::TerminalKeyWaiting(), 0) << shown;
  }
}

TEST_F(TerminalConsoleTest, EscapeAloneIsTheEscapeKey) {
  Type("\x1b");
  EXPECT_EQ(ReadKeys(1), Keys({27}));
  // An escape followed by a letter that starts no sequence is two separate keys.
  Type("\x1bx");
  EXPECT_EQ(ReadKeys(2), Keys({27, 'x'}));
}

TEST_F(TerminalConsoleTest, KeyWaitingLeavesTheKey) {
  Type("b");
  int waiting = 0;
  // Bytes typed on the master may take a moment to reach the slave, so the check is repeated for
  // up to half a second.
  for (int i = 0; i < 100 && waiting == 0; i++) {
    waiting = posix::TerminalKeyWaiting();
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(waiting, 'b');
  // Asking twice gives the same key, and only the read removes it; with nothing left, a read that
  // does not wait returns -1.
  EXPECT_EQ(posix::TerminalKeyWaiting(), 'b');
  EXPECT_EQ(posix::TerminalReadKey(false), 'b');
  EXPECT_EQ(posix::TerminalReadKey(false), -1);
}

TEST_F(TerminalConsoleTest, RawModeWhileReadingAndRestoredAfter) {
  struct termios mode;
  ASSERT_EQ(tcgetattr(slave, &mode), 0);
  // SetUp has already looked for a key, so the terminal is in key mode here.
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(mode.c_lflag & ISIG, 0u);  // Ctrl+C stays a signal
  // With this translation off, Enter arrives as 13 and not as a line feed.
  EXPECT_EQ(mode.c_iflag & ICRNL, 0u);
  posix::RestoreTerminal();
  ASSERT_EQ(tcgetattr(slave, &mode), 0);
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO),
            static_cast<tcflag_t>(ICANON | ECHO));
  EXPECT_NE(mode.c_iflag & ICRNL, 0u);
}

TEST_F(TerminalConsoleTest, ClosedTerminalEndsTheInput) {
  Type("q");
  EXPECT_EQ(ReadKeys(1), Keys({'q'}));
  close(master);
  // Marks the descriptor as closed so that TearDown does not close the number a second time.
  master = -1;
  EXPECT_EQ(posix::TerminalReadKey(true), -1);
  // A result of -1 alone is ambiguous, since an interrupt also gives it; this tells that no more
  // input will come.
  EXPECT_TRUE(posix::TerminalInputEnded());
}

TEST_F(TerminalConsoleTest, InterruptEndsTheWaitAndSetsTheBreakFlag) {
  posix::InstallTerminalConsole();
  // The delay lets the main thread reach its wait first. The signal goes to the whole process, so
  // either thread may run the handler, and the wait has to end in both cases.
  std::thread interrupter([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(getpid(), SIGINT);
  });
  EXPECT_EQ(posix::TerminalReadKey(true), -1);
  // Joined before the checks, so no failure below can leave a running thread behind.
  interrupter.join();
  EXPECT_TRUE(g_breakFlag.load());
  EXPECT_FALSE(g_quitFlag.load());
  EXPECT_FALSE(posix::TerminalInputEnded());
  // Once the break is taken, keys are read again.
  g_breakFlag = false;
  Type("k");
  EXPECT_EQ(ReadKeys(1), Keys({'k'}));
  // Puts the default action back so that the handler does not outlive this test.
  signal(SIGINT, SIG_DFL);
}

TEST_F(TerminalConsoleTest, HangUpSetsBreakAndQuit) {
  posix::InstallTerminalConsole();
  std::thread hangUp([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(getpid(), SIGHUP);
  });
  EXPECT_EQ(posix::TerminalReadKey(true), -1);
  hangUp.join();
  // A hang-up sets both flags, where an interrupt sets the break flag alone.
  EXPECT_TRUE(g_breakFlag.load());
  EXPECT_TRUE(g_quitFlag.load());
  // The terminal is back in its own mode and key waits end at once.
  struct termios mode;
  ASSERT_EQ(tcgetattr(slave, &mode), 0);
  EXPECT_NE(mode.c_lflag & ICANON, 0u);
  EXPECT_EQ(posix::TerminalReadKey(true), -1);
  signal(SIGHUP, SIG_DFL);
}

TEST_F(TerminalConsoleTest, SizeComesFromTheTerminal) {
  struct winsize size {};
  size.ws_col = 100;
  size.ws_row = 30;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
  int columns = 0, rows = 0;
  // Columns come first here, although the terminal's own structure holds rows and columns as named
  // fields.
  posix::TerminalSize(&columns, &rows);
  EXPECT_EQ(columns, 100);
  EXPECT_EQ(rows, 30);
}

TEST_F(TerminalConsoleTest, CursorAndClearAreEscapeSequences) {
  posix::TerminalSetCursor(4, 2);
  // The console counts from 0 as column, row; the sequence counts from 1 as row, column. Column 4,
  // row 2 therefore becomes "3;5".
  EXPECT_EQ(Screen(), "\x1b[3;5H");
  posix::TerminalClear();
  // Clearing also moves the cursor home, before the erase.
  EXPECT_EQ(Screen(), "\x1b[H\x1b[2J");
}

TEST_F(TerminalConsoleTest, CursorPositionIsAskedOfTheTerminal) {
  // The answer (row 7, column 12) is already there, after a typed key.
  Type("k\x1b[7;12R");
  int column = -1, row = -1;
  ASSERT_TRUE(posix::TerminalGetCursor(&column, &row));
  // The answer 7;12 is row then column counted from 1, so it becomes column 11 and row 6.
  EXPECT_EQ(column, 11);
  EXPECT_EQ(row, 6);
  EXPECT_EQ(Screen(), "\x1b[6n");
  // The key typed ahead of the answer was set aside while looking for it and is still delivered.
  EXPECT_EQ(ReadKeys(1), Keys({'k'}));
  // Unasked, the same form is Shift+F3.
  Type("\x1b[1;2R");
  EXPECT_EQ(ReadKeys(1), Keys({0x172}));
}

TEST_F(TerminalConsoleTest, CursorQueryWithoutAnswerFails) {
  int column = -1, row = -1;
  EXPECT_FALSE(posix::TerminalGetCursor(&column, &row));
  EXPECT_EQ(Screen(), "\x1b[6n");
  // A terminal that did not answer is not kept waiting on again.
  Type("\x1b[2;3R");
  EXPECT_FALSE(posix::TerminalGetCursor(&column, &row));
  // The second call fails without sending its question again, even though bytes in the form of an
  // answer are waiting.
  EXPECT_EQ(Screen(), "");
}

TEST(TerminalConsolePipe, PipesAreReadAsTypedAndNotDrawnOn) {
  int input[2], output[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(output), 0);
  const char typed[] = "x\ny\0\x1b[A";
  // The size of the array less its terminator is used, because the text holds a zero byte at which
  // strlen would stop.
  ASSERT_EQ(write(input[1], typed, sizeof typed - 1),
            static_cast<ssize_t>(sizeof typed - 1));
  // With the write end closed, reading past the last byte reports the end of input, which is what
  // ends the loop below.
  close(input[1]);
  posix::TerminalUseDescriptors(input[0], output[1]);
  Keys keys;
  for (int key; (key = posix::TerminalReadKey(true)) >= 0;) keys.push_back(key);
  // A line feed is the Enter key; a zero byte is no key (0 means none);
  // escape sequences are not decoded.
  EXPECT_EQ(keys, Keys({'x', 13, 'y', 27, '[', 'A'}));
  EXPECT_TRUE(posix::TerminalInputEnded());
  int columns = 0, rows = 0;
  posix::TerminalSize(&columns, &rows);
  // A pipe has no size to ask for, so 80 by 25 is reported.
  EXPECT_EQ(columns, 80);
  EXPECT_EQ(rows, 25);
  posix::TerminalSetCursor(1, 1);
  posix::TerminalClear();
  int column = 0, row = 0;
  EXPECT_FALSE(posix::TerminalGetCursor(&column, &row));
  // The last write end must be closed first, otherwise the read below would wait for data instead
  // of returning 0.
  close(output[1]);
  char c;
  EXPECT_EQ(read(output[0], &c, 1), 0);  // nothing was written
  close(output[0]);
  close(input[0]);
  posix::TerminalUseDescriptors(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace
