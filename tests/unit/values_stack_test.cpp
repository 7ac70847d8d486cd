// Deep structure copies stop with the stack message instead of running the
// machine stack out.
#include "platform/posix/posix_stack.h"
#include "values_test_support.h"

namespace {

TEST_F(ValuesTest, TooDeepACopyRaisesTheStackMessage) {
  posix::RecordStackBounds();
  Var chain{};
  InitVar(&chain, kTypeStruct, 0);
  Var* cur = &chain;
  for (int i = 0; i < 400000; ++i) {
    cur = FindMember(MemberListOf(cur), "next", true, kTypeStruct, 0);
  }
  Var copy{};
  EXPECT_FALSE(Assign(&copy, &context_, &chain));
  EXPECT_EQ(errors(), "8000: Stack space is too low to continue.");
  ClearVar(&copy);
  ClearVar(&chain);
}

}  // namespace
