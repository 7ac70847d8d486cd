// suspend on the host: how long it waits, and what ends the wait early (a
// break, which it uses up; the quit flag, which it leaves; a pending error
// or exit).
#include <chrono>
#include <thread>

#include "base/run_flags.h"
#include "console/key_queue.h"
#include "library_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times the suspend library call and checks what cuts its wait short. TimedSuspend makes the call
// on the test's thread and returns the elapsed milliseconds, which the tests hold against wide
// bounds. The break and quit flags are global and may be set before the call or by another thread
// during it, so TearDown clears them for the next test.
class SuspendTest : public LibraryTest {
 protected:
  void TearDown() override {
    g_breakFlag = false;
    g_quitFlag = false;
    LibraryTest::TearDown();
  }

  // Milliseconds the call took.
  int64_t TimedSuspend(const char* milliseconds) {
    const Clock::time_point start = Clock::now();
    CallResult r = Call("suspend", {Lit(milliseconds)});
    EXPECT_EQ(r.value, nullptr) << "suspend returns nothing";
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() -
                                                                 start)
        .count();
  }
};

TEST_F(SuspendTest, WaitsAboutAsLongAsAsked) {
  // The fraction in 30.9 may be lost, a negative time does not wait, and 'A' counts as its code,
  // 65.
  const struct {
    const char* milliseconds;
    int64_t least, most;
  } cases[] = {
      {"80", 80, 1000},  {"30.9", 30, 1000}, {"0", 0, 100},
      {"-5000", 0, 100}, {"'A'", 65, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.milliseconds);
    const int64_t took = TimedSuspend(c.milliseconds);
    EXPECT_GE(took, c.least);
    EXPECT_LE(took, c.most);
  }
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(top_.state, kStateNone);
}

TEST_F(SuspendTest, ABreakDuringTheWaitEndsItAndIsUsedUp) {
  std::thread breaker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    g_breakFlag = true;
  });
  const int64_t took = TimedSuspend("5000");
  // The thread must be joined before its object is destroyed.
  breaker.join();
  EXPECT_GE(took, 50);
  EXPECT_LT(took, 2000);
  EXPECT_FALSE(g_breakFlag) << "the script goes on";
  EXPECT_EQ(top_.state, kStateNone);
  EXPECT_EQ(errors(), "");
}

TEST_F(SuspendTest, QuitEndsTheWaitAndStays) {
  // Set before the call, so the wait has to end without any further event.
  g_quitFlag = true;
  EXPECT_LT(TimedSuspend("5000"), 1000);
  EXPECT_TRUE(g_quitFlag);
  EXPECT_FALSE(g_breakFlag);
  // Closing the console sets both: the break is left for the executor.
  g_breakFlag = true;
  EXPECT_LT(TimedSuspend("5000"), 1000);
  // A lone break is cleared by suspend, but with the quit flag set it stays.
  EXPECT_TRUE(g_breakFlag);
}

TEST_F(SuspendTest, APendingExitOrErrorEndsTheWait) {
  for (uint16_t state : {kStateExit, kStateError}) {
    SCOPED_TRACE(state);
    // Call copies top_ into the child context, so the handler starts with this state already
    // pending.
    top_.state = state;
    EXPECT_LT(TimedSuspend("5000"), 1000);
  }
  top_.state = kStateNone;
}

TEST_F(SuspendTest, TheWaitIsANumber) {
  const struct {
    const char* value;
    const char* reason;
  } cases[] = {
      {"\"500\"", "Must not be an array"},
      {"{1, 2}", "Must not be an array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    errors().clear();
    top_.state = kStateNone;
    EXPECT_EQ(Call("suspend", {Lit(c.value)}).value, nullptr);
    EXPECT_EQ(errors(), std::string("5002: Error with parameter 1 in function "
                                    "\"suspend\": ") +
                            c.reason + ".|");
  }
  errors().clear();
  top_.state = kStateNone;
  // The variable is created but never assigned, so it fails as not numeric and not as an array.
  EXPECT_EQ(Call("suspend", {G("never")}).value, nullptr);
  EXPECT_EQ(errors(),
            "5002: Error with parameter 1 (never) in function \"suspend\": "
            "Must be numeric.|");
}

}  // namespace
