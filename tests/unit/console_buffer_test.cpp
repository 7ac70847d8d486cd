// The console buffer against a view that records what it is asked to do.
#include "console/console_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "recording_console_view.h"

namespace {

using console_test::RecordingView;

class ConsoleBufferTest : public ::testing::Test {
 protected:
  // The view is declared before the buffer, so it exists when the buffer takes its address and
  // outlives it.
  ConsoleBufferTest() : buffer(&view) { view.buffer = &buffer; }

  void Write(const std::string& text) {
    ASSERT_TRUE(buffer.WriteText(text.data(), text.size()));
  }
  std::string Line(int index) const { return std::string(buffer.Line(index)); }
  // Makes a buffer of [count] lines "1", "2", ..., the cursor on the last.
  void WriteNumberedLines(int count) {
    // No line feed follows the last number, so the buffer has exactly as many lines as were asked
    // for, up to its limit.
    std::string text;
    for (int i = 1; i <= count; i++) {
      if (i > 1) text += '\n';
      text += std::to_string(i);
    }
    Write(text);
  }

  RecordingView view;
  ConsoleBuffer buffer;
};

TEST_F(ConsoleBufferTest, StartsAsEightyByTwentyFiveWithOneEmptyLine) {
  int columns = 0, rows = 0;
  buffer.GetSize(&columns, &rows);
  EXPECT_EQ(columns, 80);
  EXPECT_EQ(rows, 25);
  EXPECT_EQ(buffer.LineLimit(), 1000);
  EXPECT_EQ(buffer.LineCount(), 1);
  EXPECT_EQ(Line(0), "");
  EXPECT_FALSE(buffer.Shown());
}

// Restore comes with the first write only. Each write repaints just its own cells: two from column
// 0, then one from column 2.
TEST_F(ConsoleBufferTest, FirstWriteRestoresAndRepaintsTheWrittenCells) {
  Write("ab");
  Write("c");
  EXPECT_EQ(view.Log(),
            "Restore; InvalidateCells 0 0 2; InvalidateCells 0 2 1");
  EXPECT_EQ(Line(0), "abc");
  EXPECT_EQ(buffer.CursorColumn(), 3);
}

TEST_F(ConsoleBufferTest, FullLineWrapsAtOnceAndLineFeedThenAddsEmptyLine) {
  std::string full(80, 'x');
  // Split or in one write, the text lays out the same.
  for (bool oneWrite : {false, true}) {
    RecordingView v;
    ConsoleBuffer b(&v);
    v.buffer = &b;
    if (oneWrite) {
      b.WriteText((full + "\n").c_str());
    } else {
      b.WriteText(full.c_str());
      EXPECT_EQ(b.CursorColumn(), 0);
      EXPECT_EQ(b.CursorLine(), 1);
      b.WriteText("\n");
    }
    ASSERT_EQ(b.LineCount(), 3) << oneWrite;
    EXPECT_EQ(b.Line(0), full);
    EXPECT_EQ(b.Line(1), "");
    EXPECT_EQ(b.CursorLine(), 2);
    EXPECT_EQ(b.CursorColumn(), 0);
  }
}

// 170 characters fill two lines of 80 and leave 10.
TEST_F(ConsoleBufferTest, LongTextWrapsAtTheColumns) {
  Write(std::string(170, 'a'));
  ASSERT_EQ(buffer.LineCount(), 3);
  EXPECT_EQ(Line(0).size(), 80u);
  EXPECT_EQ(Line(1).size(), 80u);
  EXPECT_EQ(Line(2), "aaaaaaaaaa");
  EXPECT_EQ(buffer.CursorColumn(), 10);
}

// Tabs go to the next multiple of 8: after "abc" the x lands in column 8 and the cursor in 9.
// Carriage return moves without erasing. The other control characters here leave no cell behind.
TEST_F(ConsoleBufferTest, ControlCharactersEditTheLine) {
  struct Case {
    const char* text;
    const char* line;
    int column;
  } cases[] = {
      {"ab\rX", "Xb", 1},
      // Backspace blanks the cell it moves to, so an echoed backspace
      // erases what the line editor dropped.
      {"ab\b\bc", "c ", 1},
      {"abc\b", "ab ", 2},
      {"\tx", "        x", 9},
      {"abc\tx", "abc     x", 9},
      {"a\032b\033c", "abc", 3},
      {"a\013\014b", "ab", 2},
      {"\bab", "ab", 2},  // backspace on the first line at column 0
      {"a\ab", "ab", 2},
  };
  for (const Case& c : cases) {
    RecordingView v;
    ConsoleBuffer b(&v);
    v.buffer = &b;
    b.WriteText(c.text);
    EXPECT_EQ(b.LineCount(), 1) << c.text;
    EXPECT_EQ(b.Line(0), c.line) << c.text;
    EXPECT_EQ(b.CursorColumn(), c.column) << c.text;
  }
}

TEST_F(ConsoleBufferTest, BellBeepsAndLeavesNoCharacter) {
  Write("\a");
  EXPECT_EQ(view.Log(), "Restore; Beep");
  EXPECT_EQ(Line(0), "");
}

TEST_F(ConsoleBufferTest, BackspaceAtColumnZeroGoesToLastCellOfLineAbove) {
  Write(std::string(80, 'a') + "bcdef");
  view.calls.clear();
  Write("\b\b\b\b\b\b");
  EXPECT_EQ(buffer.CursorLine(), 0);
  EXPECT_EQ(buffer.CursorColumn(), 79);
  EXPECT_EQ(Line(0), std::string(79, 'a') + " ");
  EXPECT_EQ(Line(1), "     ");
  EXPECT_EQ(view.calls.back(), "InvalidateCells 0 79 1");
  Write("Q");
  EXPECT_EQ(Line(0), std::string(79, 'a') + "Q");
  EXPECT_EQ(buffer.CursorLine(), 1);
  EXPECT_EQ(buffer.CursorColumn(), 0);
}

// The line above has 2 characters and is padded with 77 blanks, so that column 79 directly follows
// its text. The z then makes it 80 wide and wraps to the line that already exists.
TEST_F(ConsoleBufferTest, BackspaceAcrossALineShorterThanTheWidthPads) {
  Write("ab\n\b");
  EXPECT_EQ(buffer.CursorLine(), 0);
  EXPECT_EQ(buffer.CursorColumn(), 79);
  EXPECT_EQ(Line(0), "ab" + std::string(77, ' '));
  Write("z");
  EXPECT_EQ(Line(0), "ab" + std::string(77, ' ') + "z");
  EXPECT_EQ(buffer.CursorLine(), 1);
}

// The next stop after column 77 is 80, which is the width, so three blanks fill the line and it
// wraps like any full line.
TEST_F(ConsoleBufferTest, TabNearTheEndStopsAtTheWidthAndWraps) {
  Write(std::string(77, 'a') + "\t");
  EXPECT_EQ(Line(0), std::string(77, 'a') + "   ");
  EXPECT_EQ(buffer.CursorLine(), 1);
  EXPECT_EQ(buffer.CursorColumn(), 0);
  Write("x");
  EXPECT_EQ(Line(1), "x");
}

// The size given covers all four bytes, but the text still stops at the zero.
TEST_F(ConsoleBufferTest, ZeroByteEndsTheText) {
  const char text[] = {'a', 'b', 0, 'c'};
  ASSERT_TRUE(buffer.WriteText(text, sizeof text));
  EXPECT_EQ(Line(0), "ab");
}

// The outer write goes on after the refusal and keeps its b. The last write shows that the refusal
// ends with the outer write.
TEST_F(ConsoleBufferTest, WriteFromInsideAWriteIsRefused) {
  view.writeOnBeep = true;
  Write("a\ab");
  EXPECT_FALSE(view.nestedWriteResult);
  EXPECT_EQ(Line(0), "ab");
  view.writeOnBeep = false;
  Write("c");
  EXPECT_EQ(Line(0), "abc");
}

// 24 line feeds make 25 lines, which just fit the page, so nothing scrolls and the buffer is not
// following. The next one makes 26 lines and a last top line of 1. The first thumb move is redrawn
// there because the view was not yet following.
TEST_F(ConsoleBufferTest, GrowingPastThePageScrollsAndFollowsTheBottom) {
  Write(std::string(24, '\n'));
  EXPECT_EQ(buffer.LastTopLine(), 0);
  EXPECT_FALSE(buffer.Following());
  view.calls.clear();
  Write("\n");
  EXPECT_EQ(view.Log(),
            "SetScrollBarRange 1; ScrollLines 1; SetScrollBarThumb 1 redraw; "
            "SetScrollBarRange 1; SetScrollBarThumb 1 redraw");
  EXPECT_TRUE(buffer.Following());
  view.calls.clear();
  Write("\n");
  // Still following: the first thumb move is not redrawn.
  EXPECT_EQ(view.Log(),
            "SetScrollBarRange 2; ScrollLines 1; SetScrollBarThumb 2; "
            "SetScrollBarRange 2; SetScrollBarThumb 2 redraw");
  EXPECT_EQ(buffer.TopLine(), 2);
}

TEST_F(ConsoleBufferTest, ThousandAndOneLinesKeepTheNewestThousand) {
  WriteNumberedLines(1001);
  ASSERT_EQ(buffer.LineCount(), 1000);
  EXPECT_EQ(Line(0), "2");
  EXPECT_EQ(Line(999), "1001");
  EXPECT_EQ(buffer.CursorLine(), 999);
  EXPECT_EQ(buffer.TopLine(), 975);
  EXPECT_EQ(buffer.LastTopLine(), 975);
  EXPECT_TRUE(buffer.Following());
}

// At the limit the number of lines stays the same, so the top line remains 975 while its content
// changes. The picture must scroll by one all the same, or it would show the old lines.
TEST_F(ConsoleBufferTest, DroppingALineScrollsThePictureUp) {
  WriteNumberedLines(1000);
  view.calls.clear();
  Write("\n");
  EXPECT_EQ(view.Log(),
            "ScrollLines 1; SetScrollBarThumb 975; SetScrollBarRange 975; "
            "SetScrollBarThumb 975 redraw");
  EXPECT_EQ(Line(0), "2");
  EXPECT_EQ(Line(998), "1000");
  EXPECT_EQ(Line(999), "");
}

// With as many lines as rows the last top line is 0 and the buffer never follows. The scroll must
// come from the dropped line itself, since the top line does not change.
TEST_F(ConsoleBufferTest, LimitEqualToTheRowsStillScrollsWhenDropping) {
  buffer.SetLineLimit(25);
  WriteNumberedLines(25);
  EXPECT_EQ(buffer.LastTopLine(), 0);
  view.calls.clear();
  Write("\n");
  EXPECT_EQ(view.Log(),
            "ScrollLines 1; SetScrollBarThumb 0 redraw; SetScrollBarRange 0; "
            "SetScrollBarThumb 0 redraw");
  EXPECT_EQ(buffer.TopLine(), 0);
  EXPECT_EQ(Line(0), "2");
}

// Of 100 lines a limit of 50 keeps 49, which are "52" to "100", and the top line becomes 49 - 25 =
// 24. A then brings the count to 50, and B pushes out "52".
TEST_F(ConsoleBufferTest, LoweringTheLimitKeepsTheNewestLimitMinusOneLines) {
  WriteNumberedLines(100);
  view.calls.clear();
  buffer.SetLineLimit(50);
  EXPECT_EQ(buffer.LineLimit(), 50);
  ASSERT_EQ(buffer.LineCount(), 49);
  EXPECT_EQ(Line(0), "52");
  EXPECT_EQ(Line(48), "100");
  EXPECT_EQ(buffer.CursorLine(), 48);
  EXPECT_EQ(buffer.TopLine(), 24);
  EXPECT_EQ(view.calls.back(), "InvalidateAll");
  // The next line fills the room left, the one after drops the oldest.
  Write("\nA\nB");
  EXPECT_EQ(buffer.LineCount(), 50);
  EXPECT_EQ(Line(0), "53");
  EXPECT_EQ(Line(49), "B");
}

// A limit of 3 is raised to the 25 rows, and growing to 40 rows raises a limit of 30 to 40. A page
// must fit in the buffer.
TEST_F(ConsoleBufferTest, LineLimitIsNeverBelowTheRows) {
  buffer.SetLineLimit(3);
  EXPECT_EQ(buffer.LineLimit(), 25);
  buffer.SetLineLimit(30);
  buffer.SetSize(80, 40);
  EXPECT_EQ(buffer.LineLimit(), 40);
}

// Uncapped, 1 << 30 columns of 8 pixels would overflow an int. Sizes below one cell become 1.
TEST_F(ConsoleBufferTest, SizeIsKeptToWhatAWindowCanShow) {
  buffer.SetCellMetrics(8, 16, 0);
  buffer.SetSize(1 << 30, -5);
  EXPECT_EQ(buffer.Columns(), ConsoleBuffer::kMaxCells);
  EXPECT_EQ(buffer.Rows(), 1);
  EXPECT_EQ(
      view.calls[1],
      "ResizeWindow " + std::to_string(ConsoleBuffer::kMaxCells * 8) + " 16");
}

// Keeping one line less than the limit would leave no line here, but the buffer must still hold
// the one the cursor is on.
TEST_F(ConsoleBufferTest, OneRowOneLineLimitKeepsALine) {
  buffer.SetSize(80, 1);
  WriteNumberedLines(3);
  buffer.SetLineLimit(1);
  ASSERT_EQ(buffer.LineCount(), 1);
  EXPECT_EQ(Line(0), "3");
  Write("\nx");
  ASSERT_EQ(buffer.LineCount(), 1);
  EXPECT_EQ(Line(0), "x");
}

TEST_F(ConsoleBufferTest, SelectionMovesUpWithDroppedLines) {
  buffer.SetLineLimit(30);
  WriteNumberedLines(29);
  buffer.Select(5, 0, 2, 3);
  Write("\n");  // fills the limit
  Write("\n");  // drops line 0
  const ConsoleSelection& s = buffer.Selection();
  ASSERT_TRUE(s.active);
  EXPECT_EQ(s.startLine, 0);
  EXPECT_EQ(s.startColumn, 0);
  EXPECT_EQ(s.endLine, 2);
  EXPECT_EQ(s.endColumn, 2);
  Write("\n\n");
  EXPECT_TRUE(buffer.Selection().active);
  view.calls.clear();
  Write("\n");
  EXPECT_FALSE(buffer.Selection().active);
  EXPECT_NE(view.Log().find("ReleaseMouse"), std::string::npos);
}

TEST_F(ConsoleBufferTest, ClearPageBlanksTheLastPageAndHomesTheCursor) {
  WriteNumberedLines(40);
  view.calls.clear();
  buffer.ClearPage();
  EXPECT_EQ(view.calls.front(), "InvalidateAll");
  EXPECT_EQ(buffer.LineCount(), 40);
  EXPECT_EQ(Line(14), "15");
  for (int i = 15; i < 40; i++) EXPECT_EQ(Line(i), "") << i;
  int column = -1, row = -1;
  buffer.GetCursor(&column, &row);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(buffer.CursorLine(), 15);
  Write("top");
  EXPECT_EQ(Line(15), "top");
}

TEST_F(ConsoleBufferTest, SetCursorCountsRowsFromThePageAtTheBottom) {
  WriteNumberedLines(40);
  buffer.SetCursor(5, 3);
  EXPECT_EQ(view.calls.back(), "MoveCaret 18 5");
  int column = 0, row = 0;
  buffer.GetCursor(&column, &row);
  EXPECT_EQ(column, 5);
  EXPECT_EQ(row, 3);
  Write("x");
  EXPECT_EQ(Line(18), "19   x");
  // Past the text of a short line the gap is padded with blanks.
  buffer.SetCursor(4, 24);
  Write("y");
  EXPECT_EQ(Line(39), "40  y");
}

// Row 10 needs 11 lines, so the missing ones are added by the move itself, but the two blanks
// before b appear only with the write.
TEST_F(ConsoleBufferTest, SetCursorBelowAShortBufferAddsLines) {
  Write("a");
  buffer.SetCursor(2, 10);
  EXPECT_EQ(buffer.LineCount(), 11);
  EXPECT_EQ(buffer.CursorLine(), 10);
  Write("b");
  EXPECT_EQ(Line(10), "  b");
  EXPECT_EQ(Line(0), "a");
}

// 40 columns of 8 pixels and 10 rows of 16 make 320 by 160. The third metric has no part in the
// size.
TEST_F(ConsoleBufferTest, SetSizeResizesTheWindowToWholeCells) {
  buffer.SetCellMetrics(8, 16, 2);
  buffer.SetSize(40, 10);
  EXPECT_EQ(view.calls[1], "ResizeWindow 320 160");
  int columns = 0, rows = 0;
  buffer.GetSize(&columns, &rows);
  EXPECT_EQ(columns, 40);
  EXPECT_EQ(rows, 10);
  Write(std::string(41, 'w'));
  EXPECT_EQ(Line(0).size(), 40u);
  EXPECT_EQ(Line(1), "w");
}

// 645 by 410 pixels hold 80 by 25 cells with 5 and 10 pixels over, so the window is resized to 640
// by 400, unless the last argument is true. The view answers that resize with a nested OnSize,
// which ends there because the new size has no remainder. A client area smaller than a cell still
// counts as one.
TEST_F(ConsoleBufferTest, SizeMessageKeepsTheClientAreaToWholeCells) {
  buffer.SetCellMetrics(8, 16, 0);
  struct Case {
    int width, height;
    bool outerIsInitial;
    int columns, rows;
    bool resized;
  } cases[] = {
      {640, 400, false, 80, 25, false},
      {645, 410, false, 80, 25, true},
      {645, 410, true, 80, 25, false},
      {3, 3, false, 1, 1, true},
  };
  for (const Case& c : cases) {
    view.calls.clear();
    buffer.OnSize(c.width, c.height, c.outerIsInitial);
    EXPECT_EQ(buffer.Columns(), c.columns) << c.width;
    EXPECT_EQ(buffer.Rows(), c.rows) << c.width;
    bool resized = view.Log().find("ResizeWindow") != std::string::npos;
    EXPECT_EQ(resized, c.resized) << c.width;
  }
}

TEST_F(ConsoleBufferTest, NarrowedConsoleWrapsBeforeTheNextWrite) {
  Write(std::string(60, 'a'));
  buffer.SetCellMetrics(8, 16, 0);
  buffer.OnSize(40 * 8, 25 * 16, false);
  Write("b");
  EXPECT_EQ(Line(0).size(), 60u);
  EXPECT_EQ(Line(1), "b");
}

TEST_F(ConsoleBufferTest, VerticalScrollRequestsMoveTheTopLine) {
  buffer.SetCellMetrics(8, 16, 0);
  buffer.OnSize(640, 400, true);
  WriteNumberedLines(100);  // last top line 75
  struct Case {
    int request, thumb, top;
  } cases[] = {
      {kScrollLineUp, 0, 74},       {kScrollPageUp, 0, 49},
      {kScrollTop, 0, 0},           {kScrollLineUp, 0, 0},
      {kScrollPageDown, 0, 25},     {kScrollThumbTrack, 60, 60},
      {kScrollThumbTrack, 500, 75}, {kScrollThumbPosition, 10, 75},
      {kScrollLineDown, 0, 75},     {kScrollThumbTrack, -5, 0},
      {kScrollBottom, 0, 75},
  };
  for (const Case& c : cases) {
    buffer.VerticalScroll(c.request, c.thumb);
    EXPECT_EQ(buffer.TopLine(), c.top) << c.request << " " << c.thumb;
  }
  EXPECT_TRUE(buffer.Following());
  buffer.VerticalScroll(kScrollLineUp, 0);
  EXPECT_FALSE(buffer.Following());
  view.calls.clear();
  // A write brings a view that was moved away back to the bottom.
  Write("x");
  // The view was one line up, at 74, so it scrolls by 1 before the written cell is repainted.
  EXPECT_EQ(view.calls.front(), "ScrollLines 1");
  EXPECT_EQ(buffer.TopLine(), 75);
}

TEST_F(ConsoleBufferTest, HorizontalScrollNeverMovesTheView) {
  for (int request : {kScrollLineDown, kScrollPageDown, kScrollThumbTrack}) {
    buffer.HorizontalScroll(request, 5);
    EXPECT_EQ(buffer.LeftColumn(), 0);
  }
}

// Only the outermost begin and its matching end change the caption; the inner pair just moves the
// depth. The caption shows the name without directory and extension. The path uses the platform's
// own separator so that it splits on each host.
TEST_F(ConsoleBufferTest, CaptionNamesTheOutermostRunningFile) {
  char sep = platform::PreferredPathSeparator();
  std::string path = std::string("x") + sep + "test.vek";
  std::string inner = std::string("y") + sep + "inner.vek";
  buffer.BeginTitle(path.c_str());
  buffer.BeginTitle(inner.c_str());
  buffer.EndTitle();
  EXPECT_EQ(view.Log(), "SetCaption test - Tavro");
  buffer.EndTitle();
  buffer.EndTitle();  // unbalanced: nothing more happens
  EXPECT_EQ(view.Log(),
            "SetCaption test - Tavro; SetCaption Tavro for Windows/32");
  // The surplus EndTitle must not take the depth below 0, or the next BeginTitle would not count
  // as the outermost.
  EXPECT_EQ(buffer.TitleDepth(), 0);
}

TEST_F(ConsoleBufferTest, CellRectFollowsTheTopLine) {
  buffer.SetCellMetrics(8, 16, 3);
  ConsoleRect r = buffer.CellRect(2, 3, 4);
  EXPECT_EQ(r.left, 24);
  EXPECT_EQ(r.top, 32);
  EXPECT_EQ(r.right, 56);
  EXPECT_EQ(r.bottom, 48);
  buffer.OnSize(640, 400, true);
  WriteNumberedLines(30);  // top line 5
  EXPECT_EQ(buffer.CellRect(5, 0, 1).top, 0);
}

// Text is drawn 2 pixels above its cell, the third metric: row 0 at -2 and row 1 at 14. Two blanks
// end a run, while a single one stays in it, as in "cd e ". The second rectangle covers columns 5
// to 7, where 5 is blank.
TEST_F(ConsoleBufferTest, PaintDrawsRunsAndLeavesBlankRunsUndrawn) {
  buffer.SetCellMetrics(8, 16, 2);
  Write("  ab  cd e \nxyz");
  view.calls.clear();
  buffer.Paint({0, 0, 640, 400}, &view);
  EXPECT_EQ(view.Log(),
            "DrawRun 16 -2 ab; DrawRun 48 -2 cd e ; DrawRun 0 14 xyz");
  // Only the cells inside the paint rectangle are drawn.
  view.calls.clear();
  buffer.Paint({40, 0, 64, 16}, &view);
  EXPECT_EQ(view.Log(), "DrawRun 48 -2 cd");
}

// Inversion covers only cells that hold text: none on the empty line, and two on the last although
// the selection ends at column 3. It uses the full cell height, without the text's shift. Removing
// the selection repaints up to the full width instead, 78 cells from column 2.
TEST_F(ConsoleBufferTest, PaintInvertsTheSelectedCells) {
  buffer.SetCellMetrics(8, 16, 2);
  Write("abcdef\nghijkl\n\nmn");
  buffer.Select(2, 0, 3, 3);
  view.calls.clear();
  buffer.Paint({0, 0, 640, 400}, &view);
  EXPECT_EQ(view.Log(),
            "DrawRun 0 -2 abcdef; InvertCells 16 0 48 16; "
            "DrawRun 0 14 ghijkl; InvertCells 0 16 48 32; "
            "DrawRun 0 46 mn; InvertCells 0 48 16 64");
  view.calls.clear();
  buffer.RemoveSelection();
  EXPECT_EQ(view.Log(),
            "ReleaseMouse; InvalidateCells 0 2 78 erase; "
            "InvalidateCells 1 0 80 erase; InvalidateCells 2 0 80 erase; "
            "InvalidateCells 3 0 3 erase");
}

TEST_F(ConsoleBufferTest, SelectedTextJoinsWrappedLines) {
  Write(std::string(40, 'a') + std::string(40, 'b') + "cccccccccc\n\nxy\n");
  struct Case {
    int startColumn, startLine, endColumn, endLine;
    const char* text;
  } cases[] = {
      // From the middle of a wrapped line to the middle of the next.
      {40, 0, 5, 1, "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbccccc"},
      {3, 1, 80, 1, "ccccccc\r\n"},
      {8, 1, 1, 3, "cc\r\n\r\nx"},
      {0, 3, 2, 3, "xy"},
      {0, 3, 80, 9, "xy\r\n\r\n"},  // lines past the end are left out
  };
  EXPECT_EQ(buffer.SelectionText(), "");
  for (const Case& c : cases) {
    buffer.Select(c.startColumn, c.startLine, c.endColumn, c.endLine);
    EXPECT_EQ(buffer.SelectionText(), c.text)
        << c.startLine << " " << c.endLine;
  }
}

// The frame is the window size less the client size, 20 by 50 here. Adding one cell and one pixel
// gives 29 by 67.
TEST_F(ConsoleBufferTest, MinimumTrackSizeHoldsOneCell) {
  buffer.SetCellMetrics(8, 16, 0);
  int width = 0, height = 0;
  buffer.MinimumTrackSize(660, 450, 640, 400, &width, &height);
  EXPECT_EQ(width, 660 + 1 - 640 + 8);
  EXPECT_EQ(height, 450 + 1 - 400 + 16);
}

}  // namespace
