// What the console buffer asks of the window that shows it. The buffer never
// draws; each method names the Win32 calls the console window makes for it,
// and the terminal and the tests implement the same calls their own way.
#pragma once

// A client-area rectangle in pixels, right and bottom exclusive.
struct ConsoleRect {
  int left, top, right, bottom;
};

class ConsoleView {
 public:
  virtual ~ConsoleView() = default;

  // InvalidateRect(window, &rect, [erase]) over [count] cells of buffer line
  // [line] from [column]; ConsoleBuffer::CellRect gives the rectangle.
  virtual void InvalidateCells(int line, int column, int count, bool erase) = 0;

  // InvalidateRect(window, nullptr, TRUE): the whole client area, erased.
  virtual void InvalidateAll() = 0;

  // ScrollWindow(window, 0, -[lines] * cell height, nullptr, nullptr): the
  // view moved down by [lines] buffer lines (up when negative).
  virtual void ScrollLines(int lines) = 0;

  // SetScrollRange(window, SB_VERT, 0, [lastTopLine], FALSE).
  virtual void SetScrollBarRange(int lastTopLine) = 0;

  // SetScrollPos(window, SB_VERT, [topLine], [redraw]).
  virtual void SetScrollBarThumb(int topLine, bool redraw) = 0;

  // When the window has the focus: SetCaretPos at the top left of the cell
  // ([line], [column]).
  virtual void MoveCaret(int line, int column) = 0;

  // ShowWindow(window, SW_RESTORE), UpdateWindow(window).
  virtual void Restore() = 0;

  // MessageBeep(0).
  virtual void Beep() = 0;

  // SetWindowTextA(window, [text]).
  virtual void SetCaption(const char* text) = 0;

  // GetWindowRect and GetClientRect, then MoveWindow(window, same left and
  // top, (outer - client) + [clientWidth], (outer - client) +
  // [clientHeight], TRUE). MoveWindow sends WM_SIZE before it returns.
  virtual void ResizeWindow(int clientWidth, int clientHeight) = 0;

  // ReleaseCapture() when the console holds the mouse.
  virtual void ReleaseMouse() = 0;

  // SetCapture(window): mouse messages keep coming while the button is
  // held outside the window.
  virtual void CaptureMouse() = 0;

  // SetTimer(window, 667, 20, nullptr): the drag repeats while the mouse
  // is held outside the window.
  virtual void StartDragTimer() = 0;
};

// The drawing a paint does, between BeginPaint and EndPaint.
class ConsolePainter {
 public:
  virtual ~ConsolePainter() = default;

  // TextOutA(dc, [x], [y], [text], [length]).
  virtual void DrawRun(int x, int y, const char* text, int length) = 0;

  // InvertRect(dc, &[rect]).
  virtual void InvertCells(const ConsoleRect& rect) = 0;
};
