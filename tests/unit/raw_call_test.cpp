// The host's raw calls: arguments of each kind reach the callee in order,
// the int result is the low 32 bits, and a faulting callee gives a fault
// code and leaves the process's own signal handling as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace {

using platform::CallArgument;
using platform::CallConvention;

extern "C" int Mix(int a, double x, char* text, int b) {
  return a * 1000 + static_cast<int>(x * 10) * 10 +
         static_cast<int>(strlen(text)) + b * 100000;
}

extern "C" int64_t Wide() { return (int64_t{7} << 32) | 0xFFFFFFFE; }

extern "C" int ReadAt(volatile int* p) { return *p; }

CallArgument Int(int32_t i) {
  CallArgument a;
  a.kind = CallArgument::Kind::kInt;
  a.i = i;
  return a;
}

CallArgument Pointer(void* p) {
  CallArgument a;
  a.kind = CallArgument::Kind::kPointer;
  a.p = p;
  return a;
}

CallArgument Double(double d) {
  CallArgument a;
  a.kind = CallArgument::Kind::kDouble;
  a.d = d;
  return a;
}

TEST(RawCallTest, ArgumentsOfEachKindArriveInOrder) {
  char text[] = "abc";
  const CallArgument args[] = {Int(4), Double(2.5), Pointer(text), Int(3)};
  const platform::RawCallResult r = platform::RawCall(
      reinterpret_cast<void*>(Mix), CallConvention::kCdecl, args, 4);
  EXPECT_EQ(r.fault, 0u);
  EXPECT_EQ(r.value, 4000 + 250 + 3 + 300000);
  // Hosts leave the stack to the C library's calling sequence.
  EXPECT_EQ(r.bytesPushed, 0u);
  EXPECT_EQ(r.bytesRemoved, 0u);
}

TEST(RawCallTest, ResultIsTheLow32Bits) {
  const platform::RawCallResult r = platform::RawCall(
      reinterpret_cast<void*>(Wide), CallConvention::kCdecl, nullptr, 0);
  EXPECT_EQ(r.value, -2);
}

TEST(RawCallTest, OnlyCdeclOnHosts) {
  EXPECT_TRUE(platform::SupportsConvention(CallConvention::kCdecl));
  EXPECT_FALSE(platform::SupportsConvention(CallConvention::kStdcall));
  EXPECT_FALSE(platform::SupportsConvention(CallConvention::kPascal));
}

int sentinelCalls = 0;
void Sentinel(int) { ++sentinelCalls; }

TEST(RawCallTest, FaultsAreCaughtAgainAndAgainAndHandlersComeBack) {
  struct sigaction mine {
  }, before{}, after{};
  mine.sa_handler = Sentinel;
  sigemptyset(&mine.sa_mask);
  sigaction(SIGSEGV, &mine, &before);

  const CallArgument bad[] = {Pointer(reinterpret_cast<void*>(16))};
  for (int i = 0; i < 3; ++i) {
    const platform::RawCallResult r = platform::RawCall(
        reinterpret_cast<void*>(ReadAt), CallConvention::kCdecl, bad, 1);
    EXPECT_EQ(r.fault, static_cast<uint32_t>(SIGSEGV)) << "call " << i;
  }
  EXPECT_EQ(platform::FaultName(SIGSEGV), "SIGSEGV");

  volatile int good = 77;
  const CallArgument fine[] = {Pointer(const_cast<int*>(&good))};
  const platform::RawCallResult r = platform::RawCall(
      reinterpret_cast<void*>(ReadAt), CallConvention::kCdecl, fine, 1);
  EXPECT_EQ(r.fault, 0u);
  EXPECT_EQ(r.value, 77);

  sigaction(SIGSEGV, &before, &after);
  EXPECT_EQ(after.sa_handler, Sentinel);
  EXPECT_EQ(sentinelCalls, 0);
  // The signal mask was given back too: SIGSEGV is not left blocked.
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  EXPECT_FALSE(sigismember(&mask, SIGSEGV));
}

}  // namespace
