// Library tests on the host console with its terminal replaced by pipes:
// input_ feeds the keys, output_ takes what the console writes. No
// terminal to ask, so the cursor is home and the size 80 x 25.
#pragma once

#include <unistd.h>

#include <cstring>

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
