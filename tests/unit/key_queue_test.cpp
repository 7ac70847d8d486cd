// The key queue, key messages as key codes, and the break and quit flags.
#include "console/key_queue.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/run_flags.h"

namespace {

// Sends character and key-down messages through OnChar and OnKeyDown and checks the key codes they
// leave in a KeyQueue, along with the returned action and the break and quit flags. Other tests
// push, unget, peek and pop on the queue directly to pin down its order and its limit. Each test
// starts with its own queue, but the flags are global, so the constructor and destructor both
// clear them. Drain is the usual last step: it pops until the queue is empty and hands back the
// codes in order.
class KeyQueueTest : public ::testing::Test {
 protected:
  KeyQueueTest() { ResetFlags(); }
  ~KeyQueueTest() override { ResetFlags(); }
  static void ResetFlags() {
    g_breakFlag = false;
    g_quitFlag = false;
  }
  // Leaves the queue empty, so the rows of a table can share one queue without keys carrying over.
  std::vector<uint32_t> Drain() {
    std::vector<uint32_t> codes;
    uint32_t code = 0;
    while (queue.PopKey(&code)) codes.push_back(code);
    return codes;
  }

  KeyQueue queue;
};

using Codes = std::vector<uint32_t>;

TEST_F(KeyQueueTest, CharacterThenFunctionKey) {
  EXPECT_TRUE(OnChar(&queue, 'A', 1, 0x1E, false));
  // A key without a character is queued as 0x100 plus its virtual key, so 0x70 becomes 0x170 and
  // cannot be confused with a character.
  EXPECT_EQ(OnKeyDown(&queue, kVkF1, false, false, false),
            KeyDownAction::kNone);
  EXPECT_EQ(Drain(), Codes({65, 0x170}));
}

TEST_F(KeyQueueTest, FullQueueDropsNewKeys) {
  // The codes run from 1 to 5000, so each tells its place in the queue.
  for (int i = 0; i < KeyQueue::kKeyQueueSize; i++) queue.PushKey(i + 1);
  queue.PushKey(99999);
  queue.PushKey(99998, 3);
  EXPECT_EQ(queue.Count(), 5000);
  Codes codes = Drain();
  ASSERT_EQ(codes.size(), 5000u);
  EXPECT_EQ(codes.front(), 1u);
  EXPECT_EQ(codes.back(), 5000u);
}

TEST_F(KeyQueueTest, RepeatCountFillsUpToTheLimit) {
  // Leaves two places free: of the five 'y' only those at 4998 and 4999 fit, and OnChar still
  // reports the message as handled.
  queue.PushKey('x', KeyQueue::kKeyQueueSize - 2);
  EXPECT_TRUE(OnChar(&queue, 'y', 5, 0x15, false));
  EXPECT_EQ(queue.Count(), 5000);
  Codes codes = Drain();
  EXPECT_EQ(codes[4997], 'x');
  EXPECT_EQ(codes[4998], 'y');
  EXPECT_EQ(codes[4999], 'y');
}

TEST_F(KeyQueueTest, UngetPutsInFrontAndLosesTheBackWhenFull) {
  queue.PushKey('b');
  queue.UngetKey('a');
  EXPECT_EQ(queue.PeekKey(), 'a');
  EXPECT_EQ(Drain(), Codes({'a', 'b'}));
  for (int i = 0; i < KeyQueue::kKeyQueueSize; i++) queue.PushKey(i + 1);
  // Unlike PushKey, which drops the new key when full, this drops the last one: 5000 goes and 4999
  // becomes the back.
  queue.UngetKey(7777);
  EXPECT_EQ(queue.Count(), 5000);
  Codes codes = Drain();
  EXPECT_EQ(codes.front(), 7777u);
  EXPECT_EQ(codes.back(), 4999u);
}

TEST_F(KeyQueueTest, PeekLeavesTheKeyAndReadsZeroWhenEmpty) {
  // Zero stands for an empty queue here; PopKey reports that by its return value instead.
  EXPECT_EQ(queue.PeekKey(), 0u);
  queue.PushKey('a');
  EXPECT_EQ(queue.PeekKey(), 97u);
  EXPECT_EQ(queue.Count(), 1);
  uint32_t code = 0;
  EXPECT_TRUE(queue.PopKey(&code));
  EXPECT_EQ(code, 97u);
  EXPECT_FALSE(queue.PopKey(&code));
}

TEST_F(KeyQueueTest, CharacterMessages) {
  // Character 3 raises the break flag only with the break scan code, and then no key is queued.
  // Tab with shift becomes 0x100 + 9 = 0x109.
  struct Case {
    uint32_t character;
    int repeat, scanCode;
    bool shift;
    bool handled;
    Codes codes;
    bool breakFlag;
  } cases[] = {
      {0, 1, 0, false, false, {}, false},
      {3, 1, kScanCodeBreak, false, true, {}, true},
      {3, 1, 0x2E, false, true, {3}, false},  // Ctrl+C is a character
      {'\t', 1, 0x0F, true, true, {0x109}, false},
      {'\t', 1, 0x0F, false, true, {9}, false},
      {13, 1, 0x1C, false, true, {13}, false},
      {'z', 3, 0x2C, false, true, {'z', 'z', 'z'}, false},
      {0xE9, 1, 0, false, true, {0xE9}, false},
  };
  for (const Case& c : cases) {
    // A break row leaves the flag set, which would fail the next row.
    ResetFlags();
    EXPECT_EQ(OnChar(&queue, c.character, c.repeat, c.scanCode, c.shift),
              c.handled)
        << c.character;
    EXPECT_EQ(Drain(), c.codes) << c.character;
    EXPECT_EQ(g_breakFlag.load(), c.breakFlag) << c.character;
    EXPECT_FALSE(g_quitFlag.load());
  }
}

TEST_F(KeyQueueTest, KeyDownMessages) {
  constexpr bool kCtrl = true, kShift = true, kSelection = true;
  // The rows probe both sides of the queued ranges: 0x20 and 0x2F give nothing while 0x21 and 0x2E
  // do, and 0x7F is queued but 0x80 is not. A clipboard action queues no key. Copy and cut need a
  // selection; without one, Ctrl+Insert is queued as a plain 0x12D.
  struct Case {
    int virtualKey;
    bool ctrl, shift, selection;
    KeyDownAction action;
    Codes codes;
    bool breakFlag;
  } cases[] = {
      {0x20, false, false, false, KeyDownAction::kNone, {}, false},
      {0x21, false, false, false, KeyDownAction::kNone, {0x121}, false},
      {0x25, false, kShift, false, KeyDownAction::kNone, {0x125}, false},
      {0x2E, false, false, false, KeyDownAction::kNone, {0x12E}, false},
      {0x2F, false, false, false, KeyDownAction::kNone, {}, false},
      {0x6F, false, false, false, KeyDownAction::kNone, {}, false},
      {0x7F, false, false, false, KeyDownAction::kNone, {0x17F}, false},
      {0x80, false, false, false, KeyDownAction::kNone, {}, false},
      {kVkCancel, kCtrl, false, false, KeyDownAction::kNone, {}, true},
      {kVkCancel, false, false, false, KeyDownAction::kNone, {}, false},
      {kVkV, kCtrl, false, false, KeyDownAction::kPaste, {}, false},
      {kVkV, false, false, false, KeyDownAction::kNone, {}, false},
      {kVkInsert, false, kShift, false, KeyDownAction::kPaste, {}, false},
      {kVkInsert, false, false, false, KeyDownAction::kNone, {0x12D}, false},
      {kVkInsert, kCtrl, false, false, KeyDownAction::kNone, {0x12D}, false},
      {kVkInsert, kCtrl, false, kSelection, KeyDownAction::kCopy, {}, false},
      {kVkC, kCtrl, false, kSelection, KeyDownAction::kCopy, {}, false},
      {kVkC, kCtrl, false, false, KeyDownAction::kNone, {}, false},
      {kVkX, kCtrl, false, kSelection, KeyDownAction::kCut, {}, false},
      {kVkF1, kCtrl, false, kSelection, KeyDownAction::kNone, {0x170}, false},
  };
  for (const Case& c : cases) {
    ResetFlags();
    EXPECT_EQ(OnKeyDown(&queue, c.virtualKey, c.ctrl, c.shift, c.selection),
              c.action)
        << c.virtualKey;
    EXPECT_EQ(Drain(), c.codes) << c.virtualKey;
    EXPECT_EQ(g_breakFlag.load(), c.breakFlag) << c.virtualKey;
  }
}

TEST_F(KeyQueueTest, ClosingSetsBreakAndQuit) {
  RequestClose();
  EXPECT_TRUE(g_breakFlag.load());
  EXPECT_TRUE(g_quitFlag.load());
}

}  // namespace
