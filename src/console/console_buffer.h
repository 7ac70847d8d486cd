// The console's text buffer: lines with a scroll-back limit, the cursor,
// wrapping and control characters, the scroll position, the selection and
// the caption. It holds no window-system types and tells its ConsoleView
// what to repaint, scroll or resize.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "console/console_view.h"

// Vertical and horizontal scroll requests, valued as the window system's
// SB_ codes so the window procedure passes them on unchanged.
enum ScrollRequest : int {
  kScrollLineUp = 0,
  kScrollLineDown = 1,
  kScrollPageUp = 2,
  kScrollPageDown = 3,
  kScrollThumbPosition = 4,
  kScrollThumbTrack = 5,
  kScrollTop = 6,
  kScrollBottom = 7,
};

struct ConsoleSelection {
  bool active = false;
  int startColumn = 0, startLine = 0;
  int endColumn = 0, endLine = 0;  // never before the start
};

class ConsoleBuffer {
 public:
  static constexpr int kInitialColumns = 80;
  static constexpr int kInitialRows = 25;
  static constexpr int kInitialLineLimit = 1000;
  static constexpr int kTabWidth = 8;
  // Window coordinates are 16-bit; more cells than this cannot be shown.
  static constexpr int kMaxCells = 32767;
  static constexpr const char kIdleCaption[] = "Tavro for Windows/32";
  static constexpr const char kRunCaptionSuffix[] = " - Tavro";

  explicit ConsoleBuffer(ConsoleView* view) : view_(view) {}
  ConsoleBuffer(const ConsoleBuffer&) = delete;
  ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

  // Pixel size of a character cell and the font's internal leading, which
  // lies above the cell. Each is at least 1 (the leading at least 0).
  void SetCellMetrics(int cellWidth, int cellHeight, int internalLeading);
  // The client rectangle of [count] cells of [line] from [column].
  ConsoleRect CellRect(int line, int column, int count) const;
  // The buffer position a mouse point of the client area stands for: the
  // cell's column, and the line whose top edge lies nearest.
  void CellAt(int x, int y, int* column, int* line) const;

  // Lays [length] bytes (up to a zero byte) into the buffer at the cursor;
  // false, writing nothing, while another write is being laid out.
  bool WriteText(const char* text, size_t length);
  bool WriteText(const char* text);
  // The first call restores the window; later calls do nothing.
  void Show();
  void GetSize(int* columns, int* rows) const;
  void SetSize(int columns, int rows);
  void SetLineLimit(int limit);
  void ClearPage();
  // [row] counts from the top line.
  void GetCursor(int* column, int* row) const;
  // [row] counts from the top of the page at the bottom of the buffer.
  void SetCursor(int column, int row);
  // The caption names the running file while at least one file run is on.
  void BeginTitle(const char* path);
  void EndTitle();

  // WM_VSCROLL and WM_HSCROLL: [request] from the low word, [thumb] from
  // the high word of wParam.
  void VerticalScroll(int request, int thumb);
  void HorizontalScroll(int request, int thumb);
  // WM_SIZE for a restored or maximized window; [outerIsInitial] tells
  // whether the outer size still equals the one chosen at creation.
  void OnSize(int clientWidth, int clientHeight, bool outerIsInitial);
  // The scroll range from the line count and rows; [setThumb] also moves
  // the thumb to the top line.
  void UpdateScrollRange(bool setThumb);
  // WM_GETMINMAXINFO: the smallest outer size that holds one cell.
  void MinimumTrackSize(int outerWidth, int outerHeight, int clientWidth,
                        int clientHeight, int* minWidth, int* minHeight) const;
  // WM_PAINT: draws the lines and the selection inside [area] (the paint
  // rectangle of BeginPaint).
  void Paint(const ConsoleRect& area, ConsolePainter* painter) const;

  // The selection from one position to a later one, and its removal;
  // the mouse handling sets and removes it.
  void Select(int startColumn, int startLine, int endColumn, int endLine);
  void RemoveSelection();
  const ConsoleSelection& Selection() const { return selection_; }
  // The selected text as the clipboard takes it: a line break after each
  // line whose text ends before the selection's end on it, so lines that
  // wrapped at the width join again. Empty without a selection.
  std::string SelectionText() const;

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  int LineLimit() const { return lineLimit_; }
  int LineCount() const { return static_cast<int>(lines_.size()); }
  // The text of buffer line [index]; empty for a null line.
  std::string_view Line(int index) const { return lines_[index]; }
  int CursorColumn() const { return cursorColumn_; }
  int CursorLine() const { return cursorLine_; }
  int TopLine() const { return topLine_; }
  int LastTopLine() const { return lastTopLine_; }
  int LeftColumn() const { return leftColumn_; }
  bool Following() const { return following_; }
  bool Shown() const { return shown_; }
  int TitleDepth() const { return titleDepth_; }
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  int InternalLeading() const { return internalLeading_; }
  // The client area's size from the last size message.
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }

 private:
  std::string& CurrentLine() { return lines_[cursorLine_]; }
  void WidenCurrentLine();
  // Copies [count] bytes to the current line at the cursor, repaints them
  // and advances the cursor.
  void PutAtCursor(const char* text, int count);
  void PutBlanksAtCursor(int count);
  void Backspace();
  void Wrap();
  void StartNewLine();
  void DropOldestLine();
  void ScrollToBottomUnlessFollowing();
  void InvalidateSelection();

  ConsoleView* view_;
  std::deque<std::string> lines_ = std::deque<std::string>(1);
  int columns_ = kInitialColumns;
  int rows_ = kInitialRows;
  int lineLimit_ = kInitialLineLimit;
  int cursorColumn_ = 0;
  int cursorLine_ = 0;
  int lastTopLine_ = 0;
  int lastLeftColumn_ = 0;  // lines are never scrolled sideways
  int topLine_ = 0;
  int leftColumn_ = 0;
  bool following_ = false;
  bool shown_ = false;
  bool writing_ = false;
  int titleDepth_ = 0;
  int cellWidth_ = 1;
  int cellHeight_ = 1;
  int internalLeading_ = 0;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  ConsoleSelection selection_;
};
