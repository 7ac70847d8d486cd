// A console view that records what the buffer asks of it, for the tests
// of the console buffer and the mouse selection.
#pragma once

#include <string>
#include <vector>

#include "console/console_buffer.h"
#include "console/console_view.h"

namespace console_test {

class RecordingView : public ConsoleView, public ConsolePainter {
 public:
  ConsoleBuffer* buffer = nullptr;
  bool writeOnBeep = false;  // tries a write from inside a write
  bool nestedWriteResult = true;
  std::vector<std::string> calls;

  std::string Log() const {
    std::string text;
    for (const std::string& call : calls) {
      if (!text.empty()) text += "; ";
      text += call;
    }
    return text;
  }
  void Add(std::string call) { calls.push_back(std::move(call)); }
  static std::string N(int n) { return std::to_string(n); }

  void InvalidateCells(int line, int column, int count, bool erase) override {
    Add("InvalidateCells " + N(line) + " " + N(column) + " " + N(count) +
        (erase ? " erase" : ""));
  }
  void InvalidateAll() override { Add("InvalidateAll"); }
  void ScrollLines(int lines) override { Add("ScrollLines " + N(lines)); }
  void SetScrollBarRange(int lastTopLine) override {
    Add("SetScrollBarRange " + N(lastTopLine));
  }
  void SetScrollBarThumb(int topLine, bool redraw) override {
    Add("SetScrollBarThumb " + N(topLine) + (redraw ? " redraw" : ""));
  }
  void MoveCaret(int line, int column) override {
    Add("MoveCaret " + N(line) + " " + N(column));
  }
  void Restore() override { Add("Restore"); }
  void Beep() override {
    Add("Beep");
    if (writeOnBeep) nestedWriteResult = buffer->WriteText("nested");
  }
  void SetCaption(const char* text) override {
    Add(std::string("SetCaption ") + text);
  }
  void ResizeWindow(int clientWidth, int clientHeight) override {
    Add("ResizeWindow " + N(clientWidth) + " " + N(clientHeight));
    // As MoveWindow does, the new size arrives before the call returns.
    buffer->OnSize(clientWidth, clientHeight, false);
  }
  void ReleaseMouse() override { Add("ReleaseMouse"); }
  void CaptureMouse() override { Add("CaptureMouse"); }
  void StartDragTimer() override { Add("StartDragTimer"); }
  void DrawRun(int x, int y, const char* text, int length) override {
    Add("DrawRun " + N(x) + " " + N(y) + " " + std::string(text, length));
  }
  void InvertCells(const ConsoleRect& r) override {
    Add("InvertCells " + N(r.left) + " " + N(r.top) + " " + N(r.right) + " " +
        N(r.bottom));
  }
};

}  // namespace console_test
