// The mouse selection against a view that records what it is asked to do.
#include "console/console_mouse.h"

#include <gtest/gtest.h>

#include <string>

#include "recording_console_view.h"

namespace {

using console_test::RecordingView;

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 14;
constexpr int kLeading = 2;

class ConsoleMouseTest : public ::testing::Test {
 protected:
  ConsoleMouseTest() : buffer(&view), mouse(&buffer, &view) {
    view.buffer = &buffer;
    buffer.SetCellMetrics(kCellWidth, kCellHeight, kLeading);
    buffer.OnSize(80 * kCellWidth, 25 * kCellHeight, true);
  }

  void Write(const std::string& text) {
    ASSERT_TRUE(buffer.WriteText(text.data(), text.size()));
  }
  // A point in the top part of the cell ([column], [row] of the page).
  static int X(int column) { return column * kCellWidth + 1; }
  static int Y(int row) { return row * kCellHeight + kLeading; }
  std::string Selected() const {
    const ConsoleSelection& s = buffer.Selection();
    if (!s.active) return "none";
    return std::to_string(s.startColumn) + "," + std::to_string(s.startLine) +
           "-" + std::to_string(s.endColumn) + "," + std::to_string(s.endLine);
  }

  RecordingView view;
  ConsoleBuffer buffer;
  ConsoleMouse mouse;
};

TEST_F(ConsoleMouseTest, PointsMapToTheNearestLineEdge) {
  struct Case {
    int x, y, column, line;
  } cases[] = {
      {0, 0, 0, 0},     {7, 9, 0, 0},       {8, 9, 1, 0},
      {8, 10, 1, 1},  // the lower part of a row stands for the next line
      {639, 23, 79, 1}, {100, 349, 12, 25},
  };
  for (const Case& c : cases) {
    int column = -1, line = -1;
    buffer.CellAt(c.x, c.y, &column, &line);
    EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(line, c.line) << c.x << "," << c.y;
  }
}

TEST_F(ConsoleMouseTest, DragSelectsFromTheAnchorEitherWay) {
  Write("abcdefghij\nklmnop\n");
  view.calls.clear();
  mouse.ButtonDown(X(2), Y(0));
  EXPECT_EQ(view.Log(), "CaptureMouse");
  EXPECT_TRUE(mouse.Captured());
  EXPECT_EQ(Selected(), "none");  // a click alone selects nothing yet
  view.calls.clear();
  mouse.Move(X(5), Y(1));
  EXPECT_EQ(Selected(), "2,0-5,1");
  EXPECT_EQ(buffer.SelectionText(), "cdefghij\r\nklmno");
  // The cells between the old and the new drag point are repainted.
  EXPECT_EQ(view.Log(),
            "InvalidateCells 0 2 78 erase; InvalidateCells 1 0 6 erase");
  view.calls.clear();
  mouse.Move(X(0), Y(0));
  EXPECT_EQ(Selected(), "0,0-2,0");
  EXPECT_EQ(view.Log(),
            "InvalidateCells 0 0 80 erase; InvalidateCells 1 0 6 erase");
  view.calls.clear();
  mouse.ButtonUp(X(1), Y(0));
  EXPECT_EQ(Selected(), "1,0-2,0");
  EXPECT_EQ(view.Log(), "InvalidateCells 0 0 2 erase; ReleaseMouse");
  EXPECT_FALSE(mouse.Captured());
  EXPECT_FALSE(mouse.ButtonIsDown());
  // Without the capture the mouse changes nothing.
  mouse.Move(X(9), Y(1));
  mouse.RepeatDrag();
  EXPECT_EQ(Selected(), "1,0-2,0");
  // The next press removes the selection before it starts another.
  view.calls.clear();
  mouse.ButtonDown(X(3), Y(1));
  EXPECT_EQ(Selected(), "none");
  EXPECT_EQ(view.Log(),
            "ReleaseMouse; InvalidateCells 0 1 1 erase; "
            "CaptureMouse");
}

TEST_F(ConsoleMouseTest, HoldingOutsideTheWindowScrollsAndRepeats) {
  std::string text;
  for (int i = 0; i < 59; i++) text += "line\n";
  Write(text);  // 60 lines: the page shows lines 35 to 59
  ASSERT_EQ(buffer.TopLine(), 35);
  mouse.ButtonDown(X(0), Y(0));
  view.calls.clear();
  mouse.Move(X(1), -5);
  EXPECT_EQ(buffer.TopLine(), 34);
  EXPECT_NE(view.Log().find("StartDragTimer"), std::string::npos) << view.Log();
  // The point moved with the view, then was kept inside the window.
  EXPECT_EQ(Selected(), "1,34-0,35");
  mouse.RepeatDrag();
  mouse.RepeatDrag();
  EXPECT_EQ(buffer.TopLine(), 32);
  EXPECT_EQ(Selected(), "1,32-0,35");
  // Below the window it scrolls down again, and stops at the last line.
  for (int i = 0; i < 5; i++) mouse.Move(X(2), 25 * kCellHeight + 3);
  EXPECT_EQ(buffer.TopLine(), 35);
  view.calls.clear();
  mouse.RepeatDrag();
  EXPECT_EQ(view.Log().find("StartDragTimer"), std::string::npos) << view.Log();
  EXPECT_EQ(Selected(), "0,35-2,60");
  // Lines past the buffer's end add nothing to the text.
  EXPECT_EQ(buffer.SelectionText().size(), 24 * 6 + 2u);
}

}  // namespace
