// The mouse selection: positions mapped to cells, the selection from the
// anchor to the drag point, and the drag's automatic scrolling.
#include "console/console_mouse.h"

#include <algorithm>

namespace {

bool Before(int column, int line, int otherColumn, int otherLine) {
  return line < otherLine || (line == otherLine && column < otherColumn);
}

}  // namespace

void ConsoleMouse::ButtonDown(int x, int y) {
  buffer_->RemoveSelection();
  view_->CaptureMouse();
  captured_ = true;
  buttonDown_ = true;
  buffer_->CellAt(x, y, &anchorColumn_, &anchorLine_);
  dragColumn_ = anchorColumn_;
  dragLine_ = anchorLine_;
}

void ConsoleMouse::Move(int x, int y) {
  if (captured_) Drag(x, y);
}

void ConsoleMouse::ButtonUp(int x, int y) {
  if (!captured_) return;
  Drag(x, y);
  buttonDown_ = false;
  view_->ReleaseMouse();
  captured_ = false;
}

void ConsoleMouse::RepeatDrag() {
  if (captured_) Drag(lastX_, lastY_);
}

void ConsoleMouse::Drag(int x, int y) {
  lastX_ = x;
  lastY_ = y;
  int width = buffer_->ClientWidth();
  int height = buffer_->ClientHeight();
  int top = buffer_->TopLine();
  int left = buffer_->LeftColumn();
  if (y < 0) buffer_->VerticalScroll(kScrollLineUp, 0);
  if (y >= height) buffer_->VerticalScroll(kScrollLineDown, 0);
  if (x < 0) buffer_->HorizontalScroll(kScrollLineUp, 0);
  if (x >= width) buffer_->HorizontalScroll(kScrollLineDown, 0);
  int movedLines = buffer_->TopLine() - top;
  int movedColumns = buffer_->LeftColumn() - left;
  if (movedLines != 0 || movedColumns != 0) {
    view_->StartDragTimer();
    x -= movedColumns * buffer_->CellWidth();
    y -= movedLines * buffer_->CellHeight();
  }
  x = std::clamp(x, 0, std::max(0, width - 1));
  y = std::clamp(y, 0, std::max(0, height - 1));
  int column, line;
  buffer_->CellAt(x, y, &column, &line);
  if (Before(column, line, anchorColumn_, anchorLine_))
    buffer_->Select(column, line, anchorColumn_, anchorLine_);
  else
    buffer_->Select(anchorColumn_, anchorLine_, column, line);
  if (Before(column, line, dragColumn_, dragLine_))
    InvalidateBetween(column, line, dragColumn_, dragLine_);
  else
    InvalidateBetween(dragColumn_, dragLine_, column, line);
  dragColumn_ = column;
  dragLine_ = line;
}

// The cells from one position up to another, both included, erased so
// that the inversion is painted afresh; one rectangle per line.
void ConsoleMouse::InvalidateBetween(int fromColumn, int fromLine, int toColumn,
                                     int toLine) {
  int columns = buffer_->Columns();
  for (int line = fromLine; line <= toLine; line++) {
    int from = line == fromLine ? fromColumn : 0;
    int to = line == toLine ? toColumn + 1 : columns;
    if (to > from) view_->InvalidateCells(line, from, to - from, true);
  }
}
