// Library tests on the host console with its terminal replaced by pipes:
// input_ feeds the keys, output_ takes what the console writes. No
// terminal to ask, so the cursor is home and the size 80 x 25.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "library_test_support.h"
#include "platform/posix/console_posix.h"
#include "platform/posix/terminal_console.h"

class HostConsoleTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    ASSERT_EQ(pipe(input_), 0);
    ASSERT_EQ(pipe(output_), 0);
    posix::TerminalUseDescriptors(input_[0], output_[1]);
    console_ = CreateHostConsole();
    top_.window = console_;
  }
  void TearDown() override {
    LibraryTest::TearDown();
    posix::TerminalUseDescriptors(STDIN_FILENO, STDOUT_FILENO);
    DestroyHostConsole(console_);
    for (int fd : {input_[0], input_[1], output_[0], output_[1]})
      if (fd >= 0) close(fd);
  }

  // Closes the write end of the input, so the console sees end of input.
  void EndInput() {
    close(input_[1]);
    input_[1] = -1;
  }

  int input_[2] = {-1, -1};
  int output_[2] = {-1, -1};
  ConsoleWindow* console_ = nullptr;
};

// The same with keys typed at a terminal: input_[0] is a pseudo-terminal
// (already in key mode, without output processing, so the bytes echoed
// are the bytes seen) and input_[1] its other side, which types the keys
// and shows what the console echoes there.
class TypedConsoleTest : public HostConsoleTest {
 protected:
  void SetUp() override {
    HostConsoleTest::SetUp();
    if (HasFatalFailure()) return;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    struct termios mode;
    ASSERT_EQ(tcgetattr(terminal, &mode), 0);
    mode.c_lflag &= ~(ICANON | ECHO);
    mode.c_oflag &= ~OPOST;
    ASSERT_EQ(tcsetattr(terminal, TCSANOW, &mode), 0);
    for (int& fd : input_) close(fd);
    input_[0] = terminal;
    input_[1] = master;
    posix::TerminalUseDescriptors(terminal, output_[1]);
  }

  // What the terminal has shown since last asked.
  std::string Shown() {
    std::string shown;
    char buffer[256];
    struct pollfd ready = {input_[1], POLLIN, 0};
    while (input_[1] >= 0 && poll(&ready, 1, 100) == 1) {
      const ssize_t n = read(input_[1], buffer, sizeof buffer);
      if (n <= 0) break;
      shown.append(buffer, static_cast<size_t>(n));
    }
    return shown;
  }
};
