// The console's text buffer: laying text into lines, scroll-back, the
// scroll position, the caption, and what the view must repaint.
#include "console/console_buffer.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"

namespace {

// Lays bytes into a deque of lines at the cursor and tells the view what to repaint, scroll or
// resize. WriteText splits its input into printable runs and control characters; a full row wraps
// through StartNewLine, which appends a line or, at the limit, drops the oldest first. The cursor
// line, top line and selection are indexes into that deque, so dropping lines from the front
// renumbers what they refer to. UpdateScrollRange recomputes the largest top line when the line or
// row count changes.
constexpr char kBell = 7;
constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kLineFeed = 10;
constexpr char kCarriageReturn = 13;

// 7 to 13 and the two DOS end and escape codes never reach a line.
bool IsControl(char c) { return (c >= 7 && c <= 13) || c == 26 || c == 27; }

}  // namespace

void ConsoleBuffer::SetCellMetrics(int cellWidth, int cellHeight,
                                   int internalLeading) {
  // CellAt, Paint and OnSize divide by the cell size, so it must not be zero.
  cellWidth_ = std::max(1, cellWidth);
  cellHeight_ = std::max(1, cellHeight);
  internalLeading_ = std::max(0, internalLeading);
}

ConsoleRect ConsoleBuffer::CellRect(int line, int column, int count) const {
  int left = (column - leftColumn_) * cellWidth_;
  int top = (line - topLine_) * cellHeight_;
  return {left, top, left + count * cellWidth_, top + cellHeight_};
}

void ConsoleBuffer::CellAt(int x, int y, int* column, int* line) const {
  *column = x / cellWidth_ + leftColumn_;
  *line = (y - internalLeading_ + cellHeight_ / 2 - 1) / cellHeight_ + topLine_;
}

bool ConsoleBuffer::WriteText(const char* text) {
  return WriteText(text, strlen(text));
}

bool ConsoleBuffer::WriteText(const char* text, size_t length) {
  // A nested write would move the cursor and lines that the write in progress is working on.
  if (writing_) return false;
  Show();
  writing_ = true;
  ScrollToBottomUnlessFollowing();
  if (const void* zero = memchr(text, 0, length))
    length = static_cast<const char*>(zero) - text;
  WidenCurrentLine();
  size_t i = 0;
  // One piece per pass: a run of characters, or one control character.
  while (i < length) {
    if (!IsControl(text[i])) {
      size_t n = 1;
      while (i + n < length && !IsControl(text[i + n])) n++;
      // Takes only the cells left in the row; later passes take the rest. With 80 columns and the
      // cursor at 78, a run of 5 lays 2 bytes, wraps, then lays 3.
      int count = static_cast<int>(
          std::min<size_t>(n, static_cast<size_t>(columns_ - cursorColumn_)));
      PutAtCursor(text + i, count);
      i += count;
    } else {
      switch (text[i++]) {
        case kBell:
          view_->Beep();
          break;
        case kBackspace:
          Backspace();
          break;
        case kTab: {
          // From column 10 this is 8 - 2 = 6 blanks, up to column 16. The blanks overwrite text
          // already there, and the tab stops at the right edge.
          int k = kTabWidth - cursorColumn_ % kTabWidth;
          PutBlanksAtCursor(std::min(k, columns_ - cursorColumn_));
          break;
        }
        case kLineFeed:
          Wrap();
          break;
        case kCarriageReturn:
          cursorColumn_ = 0;
          break;
        default:  // 11, 12, 26 and 27 are swallowed
          break;
      }
    }
    // Wraps as soon as the row is full, not at the next character. Exactly 80 characters and then
    // a line feed, in 80 columns, therefore leave an empty line between.
    if (cursorColumn_ >= columns_) Wrap();
  }
  writing_ = false;
  return true;
}

// A cursor at or past the width (the console was narrowed) wraps first;
// a cursor past the text pads the gap with blanks.
void ConsoleBuffer::WidenCurrentLine() {
  if (cursorColumn_ >= columns_) {
    StartNewLine();
    cursorColumn_ = 0;
  }
  std::string& line = CurrentLine();
  if (line.size() < static_cast<size_t>(cursorColumn_))
    line.resize(cursorColumn_, ' ');
}

void ConsoleBuffer::PutAtCursor(const char* text, int count) {
  std::string& line = CurrentLine();
  size_t end = static_cast<size_t>(cursorColumn_) + count;
  // The line only grows, so text to the right of the written cells stays, as when a short text
  // follows a carriage return.
  if (line.size() < end) line.resize(end, ' ');
  memcpy(&line[cursorColumn_], text, count);
  view_->InvalidateCells(cursorLine_, cursorColumn_, count, false);
  cursorColumn_ += count;
}

void ConsoleBuffer::PutBlanksAtCursor(int count) {
  std::string& line = CurrentLine();
  size_t end = static_cast<size_t>(cursorColumn_) + count;
  if (line.size() < end) line.resize(end, ' ');
  std::fill_n(&line[cursorColumn_], count, ' ');
  view_->InvalidateCells(cursorLine_, cursorColumn_, count, false);
  cursorColumn_ += count;
}

// At column 0 the cursor goes back to the last cell of the line above, so
// text that wrapped can be erased across the wrap.
void ConsoleBuffer::Backspace() {
  if (cursorColumn_ > 0) {
    cursorColumn_--;
    // Laying the blank moves the cursor forward again, hence the second step back: from column 5
    // it goes to 4, 5 and back to 4.
    PutBlanksAtCursor(1);
    cursorColumn_--;
    return;
  }
  if (cursorLine_ == 0) return;
  cursorLine_--;
  cursorColumn_ = columns_ - 1;
  std::string& line = CurrentLine();
  if (line.size() > static_cast<size_t>(cursorColumn_))
    line[cursorColumn_] = ' ';
  view_->InvalidateCells(cursorLine_, cursorColumn_, 1, false);
  // A line above that ended early is padded with blanks up to the cursor, so the next write finds
  // no gap.
  WidenCurrentLine();
}

void ConsoleBuffer::Wrap() {
  StartNewLine();
  cursorColumn_ = 0;
  WidenCurrentLine();
}

void ConsoleBuffer::StartNewLine() {
  cursorLine_++;
  // A cursor moved up the page only moves down.
  if (cursorLine_ < LineCount()) return;
  if (LineCount() < lineLimit_) {
    lines_.emplace_back();
    UpdateScrollRange(false);
  } else {
    // The drop and the append leave the line count as it was, so this index names the new line
    // once it is appended. For the same reason the scroll range needs no update here.
    cursorLine_ = LineCount() - 1;
    DropOldestLine();
    lines_.emplace_back();
  }
  VerticalScroll(kScrollBottom, 0);
}

void ConsoleBuffer::DropOldestLine() {
  lines_.pop_front();
  // The top line may go to -1 for a moment: the scroll to the bottom that
  // follows then moves the picture up by the dropped line.
  if (topLine_ == lastTopLine_) topLine_--;
  if (!selection_.active) return;
  selection_.startLine--;
  selection_.endLine--;
  if (selection_.endLine < 0) {
    RemoveSelection();
  } else if (selection_.startLine < 0) {
    selection_.startLine = 0;
    selection_.startColumn = 0;
  }
}

void ConsoleBuffer::UpdateScrollRange(bool setThumb) {
  // 30 lines with 25 rows give 5; fewer lines than rows give 0, with nothing to scroll.
  lastTopLine_ = std::max(0, LineCount() - rows_);
  topLine_ = std::min(topLine_, lastTopLine_);
  view_->SetScrollBarRange(lastTopLine_);
  if (setThumb) view_->SetScrollBarThumb(topLine_, true);
}

void ConsoleBuffer::ScrollToBottomUnlessFollowing() {
  // following_ records that the last scroll request was to the bottom of a scrollable buffer. Any
  // other request clears it, so the next write brings the view back down.
  if (!following_) VerticalScroll(kScrollBottom, 0);
}

void ConsoleBuffer::Show() {
  if (shown_) return;
  // Set before the call, so that a write or resize made from within Restore does not restore
  // again.
  shown_ = true;
  view_->Restore();
}

void ConsoleBuffer::GetSize(int* columns, int* rows) const {
  *columns = columns_;
  *rows = rows_;
}

void ConsoleBuffer::SetSize(int columns, int rows) {
  Show();
  columns_ = std::clamp(columns, 1, kMaxCells);
  rows_ = std::clamp(rows, 1, kMaxCells);
  // The buffer must be able to hold a full page, so a taller window raises the limit; a smaller
  // one does not lower it again.
  lineLimit_ = std::max(lineLimit_, rows_);
  view_->ResizeWindow(columns_ * cellWidth_, rows_ * cellHeight_);
  UpdateScrollRange(true);
  VerticalScroll(kScrollBottom, 0);
}

void ConsoleBuffer::SetLineLimit(int limit) {
  lineLimit_ = std::max(limit, rows_);
  // Room for one more line, as after a drop; the buffer never goes empty.
  while (LineCount() >= lineLimit_ && LineCount() > 1) lines_.pop_front();
  // Dropping lines may leave the cursor's index past the end, where CurrentLine would read outside
  // the deque.
  if (cursorLine_ >= LineCount()) cursorLine_ = LineCount() - 1;
  topLine_ = 0;
  UpdateScrollRange(false);
  VerticalScroll(kScrollBottom, 0);
  // The line indexes may now name other text, and VerticalScroll returns without touching the view
  // when there is no distance to move.
  view_->InvalidateAll();
}

void ConsoleBuffer::ClearPage() {
  Show();
  view_->InvalidateAll();
  // Empties only the last page of lines and keeps their places in the buffer; older scroll-back
  // stays.
  for (int i = std::max(0, LineCount() - rows_); i < LineCount(); i++)
    std::string().swap(lines_[i]);
  SetCursor(0, 0);
}

void ConsoleBuffer::GetCursor(int* column, int* row) const {
  *column = cursorColumn_;
  *row = cursorLine_ - topLine_;
}

void ConsoleBuffer::SetCursor(int column, int row) {
  Show();
  // Callers clamp to the page; these bounds only keep the buffer sound.
  column = std::clamp(column, 0, columns_ - 1);
  // LineCount() stops growing at lineLimit_, so a larger row would keep the loop below from
  // ending.
  row = std::clamp(row, 0, lineLimit_ - 1);
  while (row >= LineCount()) StartNewLine();
  ScrollToBottomUnlessFollowing();
  cursorLine_ = topLine_ + row;
  while (cursorLine_ >= LineCount()) cursorLine_--;
  cursorColumn_ = column;
  view_->MoveCaret(cursorLine_, cursorColumn_);
}

void ConsoleBuffer::BeginTitle(const char* path) {
  // Only the outermost run sets the caption; a nested run just raises the depth, and the matching
  // EndTitle lowers it.
  if (titleDepth_++ > 0) return;
  std::string file = path;
  PathParts parts = SplitPath(file);
  // The name part leaves out directory and extension, so "build.bat" shows as "build - Tavro".
  std::string caption = file.substr(parts.nameStart, parts.nameLength);
  caption += kRunCaptionSuffix;
  view_->SetCaption(caption.c_str());
}

void ConsoleBuffer::EndTitle() {
  // An unmatched call is ignored, so the depth never goes negative.
  if (titleDepth_ == 0) return;
  if (--titleDepth_ == 0) view_->SetCaption(kIdleCaption);
}

namespace {

// How far a line, page or thumb request moves a view now at [position].
int ScrollDistance(int request, int thumb, int position, int page) {
  switch (request) {
    case kScrollLineUp:
      return -1;
    case kScrollLineDown:
      return 1;
    case kScrollPageUp:
      return -page;
    case kScrollPageDown:
      return page;
    case kScrollThumbTrack:
      return thumb - position;
    // kScrollThumbPosition ends up here and moves nothing; only the tracking requests follow the
    // thumb.
    default:
      return 0;
  }
}

}  // namespace

void ConsoleBuffer::VerticalScroll(int request, int thumb) {
  bool wasFollowing = following_;
  following_ = false;
  int page = std::max(1, clientHeight_ / cellHeight_);
  int d = 0;
  if (request == kScrollTop) {
    d = -topLine_;
  } else if (request == kScrollBottom) {
    d = lastTopLine_ - topLine_;
    // With nothing to scroll this stays false. It is set before the early return below, so a
    // request that moves nothing still updates it.
    following_ = lastTopLine_ != 0;
  } else {
    d = ScrollDistance(request, thumb, topLine_, page);
  }
  // Keeps the new top line between 0 and lastTopLine_. After a drop has left topLine_ at -1, both
  // bounds are at least 1, so the view still moves.
  d = std::clamp(d, -topLine_, lastTopLine_ - topLine_);
  if (d == 0) return;
  topLine_ += d;
  view_->ScrollLines(d);
  view_->SetScrollBarThumb(topLine_, !(wasFollowing && following_));
  UpdateScrollRange(true);
}

void ConsoleBuffer::HorizontalScroll(int request, int thumb) {
  int d = ScrollDistance(request, thumb, leftColumn_, 8);
  // The last left column is 0: long lines are cut, never scrolled into.
  leftColumn_ += std::clamp(d, -leftColumn_, lastLeftColumn_ - leftColumn_);
}

void ConsoleBuffer::OnSize(int clientWidth, int clientHeight,
                           bool outerIsInitial) {
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
  int c = std::max(1, clientWidth / cellWidth_);
  int r = std::max(1, clientHeight / cellHeight_);
  // Snaps the window to whole cells: with cells 8 wide, a client width of 645 gives 80 columns and
  // asks for 640. A size message for exactly that size leaves no remainder, so SetSize is not
  // called again.
  if (!outerIsInitial &&
      (c * cellWidth_ != clientWidth || r * cellHeight_ != clientHeight)) {
    SetSize(c, r);
  }
  columns_ = c;
  rows_ = r;
  // More or fewer rows move the largest top line; keep the top line in it.
  UpdateScrollRange(true);
}

// Outer minus client size is the frame. With 656 outer, 640 client and cells 8 wide, the minimum
// is 16 + 8 + 1 = 25.
void ConsoleBuffer::MinimumTrackSize(int outerWidth, int outerHeight,
                                     int clientWidth, int clientHeight,
                                     int* minWidth, int* minHeight) const {
  *minWidth = outerWidth + 1 - clientWidth + cellWidth_;
  *minHeight = outerHeight + 1 - clientHeight + cellHeight_;
}

void ConsoleBuffer::Paint(const ConsoleRect& area,
                          ConsolePainter* painter) const {
  int firstLine = std::max(0, area.top / cellHeight_ + topLine_);
  int endLine = std::min(
      LineCount(), (area.bottom + cellHeight_ - 1) / cellHeight_ + topLine_);
  int firstColumn = std::max(0, area.left / cellWidth_ + leftColumn_);
  int endColumn = std::min(
      columns_, (area.right + cellWidth_ - 1) / cellWidth_ + leftColumn_);
  for (int line = firstLine; line < endLine; line++) {
    const std::string& text = lines_[line];
    int length = static_cast<int>(text.size());
    if (length <= firstColumn) continue;
    int y = (line - topLine_) * cellHeight_ - internalLeading_;
    // Runs of blanks are left to the erased background; a single blank
    // inside text is drawn with it.
    int pieceEnd = std::min(length, endColumn);
    for (int c = firstColumn; c < pieceEnd;) {
      if (text[c] == ' ') {
        c++;
        continue;
      }
      // A run ends where two blanks follow each other: "ab c  d" is drawn as "ab c" and "d".
      int runEnd = c + 1;
      while (runEnd < pieceEnd &&
             !(text[runEnd] == ' ' && runEnd + 1 < pieceEnd &&
               text[runEnd + 1] == ' '))
        runEnd++;
      painter->DrawRun((c - leftColumn_) * cellWidth_, y, text.data() + c,
                       runEnd - c);
      c = runEnd;
    }
    const ConsoleSelection& s = selection_;
    if (!s.active || line < s.startLine || line > s.endLine) continue;
    int from = std::max(line == s.startLine ? s.startColumn : 0, firstColumn);
    // Ends at the text, so selected cells past the end of a line are not inverted.
    int to = std::min(line == s.endLine ? s.endColumn : length, length);
    if (to <= from) continue;
    int top = y + internalLeading_;
    painter->InvertCells({(from - leftColumn_) * cellWidth_, top,
                          (to - leftColumn_) * cellWidth_, top + cellHeight_});
  }
}

void ConsoleBuffer::Select(int startColumn, int startLine, int endColumn,
                           int endLine) {
  selection_ = {true, startColumn, startLine, endColumn, endLine};
}

void ConsoleBuffer::RemoveSelection() {
  if (!selection_.active) return;
  view_->ReleaseMouse();
  InvalidateSelection();
  selection_.active = false;
}

std::string ConsoleBuffer::SelectionText() const {
  std::string text;
  const ConsoleSelection& s = selection_;
  if (!s.active) return text;
  for (int line = std::max(0, s.startLine);
       line <= s.endLine && line < LineCount(); line++) {
    const std::string& t = lines_[line];
    int length = static_cast<int>(t.size());
    int from = line == s.startLine ? s.startColumn : 0;
    int to = line == s.endLine ? s.endColumn : columns_;
    int end = std::min(to, length);
    if (from < end) text.append(t, from, end - from);
    // In 80 columns, a middle line of 80 characters joins the next, while one of 30 gets a break.
    // The second test gives an empty last line its break even when the selection ends at column 0.
    if (length < to || length == 0) text += "\r\n";
  }
  return text;
}

void ConsoleBuffer::InvalidateSelection() {
  const ConsoleSelection& s = selection_;
  for (int line = std::max(0, s.startLine); line <= s.endLine; line++) {
    int from = line == s.startLine ? s.startColumn : 0;
    // Repaints to the full width, not just to the end of the text; a last line with end column 0
    // has no cells and is skipped below.
    int to = line == s.endLine ? s.endColumn : columns_;
    if (to > from) view_->InvalidateCells(line, from, to - from, true);
  }
}
