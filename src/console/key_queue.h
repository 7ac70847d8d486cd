// The console's key queue and the translation of key messages into key
// codes.
#pragma once

#include <cstdint>

// Codes above the characters: 0x100 + virtual key for the navigation and
// function keys, and Shift+Tab.
constexpr uint32_t kKeyCodeVirtualBase = 0x100;
constexpr uint32_t kKeyShiftTab = 0x109;

// Virtual keys the key messages look at (the window system's VK_ values).
constexpr int kVkCancel = 0x03;
constexpr int kVkPrior = 0x21;   // first navigation key (Page Up)
constexpr int kVkDelete = 0x2E;  // last navigation key
constexpr int kVkInsert = 0x2D;
constexpr int kVkF1 = 0x70;
constexpr int kVkF16 = 0x7F;
constexpr int kVkC = 'C';
constexpr int kVkV = 'V';
constexpr int kVkX = 'X';

// The scan code WM_CHAR reports with character 3 for Ctrl+Break.
constexpr int kScanCodeBreak = 0x46;

// Oldest key first; a full queue drops what is pushed.
class KeyQueue {
 public:
  static constexpr int kKeyQueueSize = 5000;

  // Puts [code] in [repeat] times.
  void PushKey(uint32_t code, int repeat = 1);
  // Puts [code] in front; when full, the key at the back is lost.
  void UngetKey(uint32_t code);
  // False when empty.
  bool PopKey(uint32_t* code);
  // The first key without taking it; 0 when empty.
  uint32_t PeekKey() const { return count_ ? keys_[head_] : 0; }
  int Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  void Clear() { head_ = count_ = 0; }

 private:
  uint32_t keys_[kKeyQueueSize];
  int head_ = 0;
  int count_ = 0;
};

// What a WM_KEYDOWN leaves to the window: the clipboard work.
enum class KeyDownAction { kNone, kPaste, kCopy, kCut };

// WM_KEYDOWN with [virtualKey]; [selectionActive] tells whether text is
// selected. Queues navigation and function keys, sets the break flag for
// Ctrl+Break; DefWindowProcA follows in every case.
KeyDownAction OnKeyDown(KeyQueue* queue, int virtualKey, bool ctrl, bool shift,
                        bool selectionActive);

// WM_CHAR with [character] (wParam), [repeat] (lParam bits 0-15) and
// [scanCode] (lParam bits 16-23). False for a zero character, which goes to
// DefWindowProcA; otherwise the message is handled.
bool OnChar(KeyQueue* queue, uint32_t character, int repeat, int scanCode,
            bool shift);
