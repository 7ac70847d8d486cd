// Evaluation stacks: positions counted from the top, removal below the top,
// moving a value onto the stack below, and what each ownership kind frees.
#include "engine/eval_stack.h"

#include <gtest/gtest.h>

#include "values/value_pools.h"
#include "values/var.h"

namespace {

// Gives a test an open stack and checks it for leaked Var handles: SetUp records the live count
// and TearDown compares it after emptying the stack. A Var that a test creates or takes off the
// stack must be released by that test.
class EvalStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Flushing comes before counting; temporaries left from earlier would otherwise raise the
    // baseline and could hide a leak when they go.
    FlushTemps();
    vars_ = values::LiveVarCount();
    OpenStack(&stack_);
  }
  void TearDown() override {
    CutStack(&stack_, 0);
    FlushTemps();
    EXPECT_EQ(values::LiveVarCount(), vars_) << "Var handles leaked";
  }

  static int32_t IntAt(EvalStack* stack, uint32_t position) {
    return GetInt(StackVar(stack, position));
  }

  EvalStack stack_{};
  size_t vars_ = 0;
};

TEST_F(EvalStackTest, PositionOneIsTheTopAndZeroTheDeepestFromBelow) {
  PushIntTemp(&stack_, 1);
  // An operator takes up a position just as a value does, so from the top the order is 2,
  // operator, 1.
  PushOperator(&stack_, 0x0b01, nullptr);
  PushIntTemp(&stack_, 2);
  EXPECT_EQ(StackCount(&stack_), 3u);
  EXPECT_EQ(IntAt(&stack_, 1), 2);
  EXPECT_FALSE(StackIsValue(&stack_, 2));
  EXPECT_EQ(StackCode(&stack_, 2), 0x0b01);
  EXPECT_EQ(GetInt(StackVarFromBottom(&stack_, 0)), 1);
}

TEST_F(EvalStackTest, RemovingBelowTheTopKeepsTheTop) {
  PushIntTemp(&stack_, 1);
  PushIntTemp(&stack_, 2);
  PushIntTemp(&stack_, 3);
  // Positions 2 and 3, holding the values 2 and 1, are removed, and the 3 on top slides down to
  // become the sole item.
  RemoveItems(&stack_, 2, 2);
  ASSERT_EQ(StackCount(&stack_), 1u);
  EXPECT_EQ(IntAt(&stack_, 1), 3);
}

TEST_F(EvalStackTest, OnlyOwnedVarsAreReleased) {
  Var* named = NewVar();
  NewIntVar(named, 7);
  // The same Var is pushed under two kinds, neither of which hands it to the stack. Cutting must
  // leave the live count unchanged, and the test releases the Var itself.
  PushVar(&stack_, named, kStackOwnedItem);
  PushVar(&stack_, named, kStackBorrowed);
  size_t live = values::LiveVarCount();
  CutStack(&stack_, 0);
  EXPECT_EQ(values::LiveVarCount(), live);
  EXPECT_EQ(GetInt(named), 7);
  ReleaseVar(named);
}

TEST_F(EvalStackTest, MoveTopCarriesTheValueToTheStackBelow) {
  PushIntTemp(&stack_, 1);
  EvalStack inner;
  OpenStack(&inner);
  PushIntTemp(&inner, 2);
  PushIntTemp(&inner, 3);
  // The 3 lands on top of the 1 in stack_. The move also empties inner, so the 2 beneath it must
  // be released or the leak check in TearDown fails.
  MoveTop(&inner, &stack_);
  ASSERT_EQ(StackCount(&stack_), 2u);
  EXPECT_EQ(IntAt(&stack_, 1), 3);
  EXPECT_EQ(IntAt(&stack_, 2), 1);
  EXPECT_EQ(StackCount(&inner), 0u);
}

TEST_F(EvalStackTest, CutStackAlsoReleasesWhatFailedEvaluationsLeftAbove) {
  PushIntTemp(&stack_, 1);
  EvalStack orphan;
  OpenStack(&orphan);
  PushIntTemp(&orphan, 2);
  // orphan is not cut itself, so this call has to release its item too while keeping the one item
  // of stack_.
  CutStack(&stack_, 1);
  EXPECT_EQ(StackCount(&stack_), 1u);
  // The next stack starts right above the kept item again.
  EvalStack next;
  OpenStack(&next);
  EXPECT_EQ(next.base, stack_.base + 1);
}

TEST_F(EvalStackTest, TakeTopHandsOverTheVarAndItsOwnership) {
  PushIntTemp(&stack_, 5);
  StackKind kind;
  Var* var = TakeTop(&stack_, &kind);
  // kStackOwnedVar tells the caller that the Var is now its own to release.
  EXPECT_EQ(kind, kStackOwnedVar);
  EXPECT_EQ(StackCount(&stack_), 0u);
  EXPECT_EQ(GetInt(var), 5);
  ReleaseVar(var);
}

TEST_F(EvalStackTest, GrowsWithoutLosingItems) {
  for (int32_t i = 0; i < 5000; i++) PushIntTemp(&stack_, i);
  EXPECT_EQ(IntAt(&stack_, 1), 4999);
  EXPECT_EQ(GetInt(StackVarFromBottom(&stack_, 0)), 0);
  EXPECT_EQ(GetInt(StackVarFromBottom(&stack_, 2500)), 2500);
}

TEST_F(EvalStackTest, TheSkipPlaceholderIsSharedAndUndefined) {
  PushPlaceholder(&stack_);
  PushPlaceholder(&stack_);
  EXPECT_EQ(StackVar(&stack_, 1), StackVar(&stack_, 2));
  EXPECT_FALSE(IsDefinedQuiet(StackVar(&stack_, 1)));
  EXPECT_FALSE(IsAddressable(StackVar(&stack_, 1)));
}

}  // namespace
