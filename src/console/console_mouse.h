// Selecting text with the mouse: the anchor where the button went down,
// the drag point, the capture, and scrolling the view while the button is
// held above or below the window.
#pragma once

#include "console/console_buffer.h"

class ConsoleMouse {
 public:
  // The drag repeat timer's identifier and interval (the window system's
  // timer 666 is suspend's).
  static constexpr unsigned kDragTimer = 667;
  static constexpr unsigned kDragIntervalMs = 20;

  ConsoleMouse(ConsoleBuffer* buffer, ConsoleView* view)
      : buffer_(buffer), view_(view) {}

  // WM_LBUTTONDOWN at client point ([x], [y]).
  void ButtonDown(int x, int y);
  // WM_MOUSEMOVE; only while the console holds the mouse.
  void Move(int x, int y);
  // WM_LBUTTONUP; the last move, then the capture ends.
  void ButtonUp(int x, int y);
  // WM_TIMER of the drag timer: the last move again, so a button held
  // outside the window keeps scrolling.
  void RepeatDrag();
  // The capture has ended (ReleaseMouse).
  void CaptureEnded() { captured_ = false; }

  bool Captured() const { return captured_; }
  bool ButtonIsDown() const { return buttonDown_; }

 private:
  void Drag(int x, int y);
  void InvalidateBetween(int fromColumn, int fromLine, int toColumn,
                         int toLine);

  ConsoleBuffer* buffer_;
  ConsoleView* view_;
  bool buttonDown_ = false;
  int anchorColumn_ = 0, anchorLine_ = 0;
  int dragColumn_ = 0, dragLine_ = 0;
  bool captured_ = false;
  int lastX_ = 0, lastY_ = 0;
};
