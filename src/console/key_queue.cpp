// The key queue and key messages as key codes.
#include "console/key_queue.h"

#include "base/run_flags.h"

void KeyQueue::PushKey(uint32_t code, int repeat) {
  for (; repeat > 0 && count_ < kKeyQueueSize; repeat--) {
    keys_[(head_ + count_) % kKeyQueueSize] = code;
    count_++;
  }
}

void KeyQueue::UngetKey(uint32_t code) {
  head_ = (head_ + kKeyQueueSize - 1) % kKeyQueueSize;
  keys_[head_] = code;
  if (count_ < kKeyQueueSize) count_++;
}

bool KeyQueue::PopKey(uint32_t* code) {
  if (count_ == 0) return false;
  *code = keys_[head_];
  head_ = (head_ + 1) % kKeyQueueSize;
  count_--;
  return true;
}

KeyDownAction OnKeyDown(KeyQueue* queue, int virtualKey, bool ctrl, bool shift,
                        bool selectionActive) {
  if (virtualKey == kVkCancel && ctrl) g_breakFlag = true;
  if ((ctrl && virtualKey == kVkV) || (shift && virtualKey == kVkInsert))
    return KeyDownAction::kPaste;
  if (selectionActive && ctrl) {
    if (virtualKey == kVkC || virtualKey == kVkInsert)
      return KeyDownAction::kCopy;
    if (virtualKey == kVkX) return KeyDownAction::kCut;
  }
  if ((virtualKey >= kVkPrior && virtualKey <= kVkDelete) ||
      (virtualKey >= kVkF1 && virtualKey <= kVkF16))
    queue->PushKey(kKeyCodeVirtualBase + virtualKey);
  return KeyDownAction::kNone;
}

bool OnChar(KeyQueue* queue, uint32_t character, int repeat, int scanCode,
            bool shift) {
  if (character == 0) return false;
  if (character == 3 && scanCode == kScanCodeBreak) {
    g_breakFlag = true;
    return true;
  }
  if (character == '\t' && shift) character = kKeyShiftTab;
  queue->PushKey(character, repeat);
  return true;
}
