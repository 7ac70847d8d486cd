// The console window object on Win32 (VekMainWindow): the window, and the
// buffer model, streams and key queue it shows and feeds. The window is a
// thin view: the buffer decides what to draw, scroll and repaint.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/console_buffer.h"
#include "console/console_mouse.h"
#include "console/console_streams.h"
#include "console/key_queue.h"

struct ConsoleWindow final : ConsoleView {
  explicit ConsoleWindow(HINSTANCE programInstance)
      : instance(programInstance) {}

  HWND window = nullptr;
  HINSTANCE instance;
  int initialWidth = 0, initialHeight = 0;
  // The saved font, or null for the system fixed font; its text colour is
  // used only with it.
  HFONT font = nullptr;
  LOGFONTA fontDescription = {};
  COLORREF textColour = 0;
  // Null while the class keeps its stock white background.
  HBRUSH backgroundBrush = nullptr;
  COLORREF backgroundColour = RGB(255, 255, 255);
  // Output moves the view and the scroll bar once per line, and under Wine
  // each scroll and each scroll-bar redraw takes milliseconds: the thumb
  // is redrawn at most once per thumb interval (a timer draws the last
  // position), and after one scroll since the last paint further scrolls
  // have the next paint redraw everything instead; until that paint no
  // cells need invalidating one by one.
  bool thumbPending = false;
  DWORD thumbDrawnAt = 0;
  bool scrolledSincePaint = false;
  bool wholeRepaintPending = false;
  // The background dialog's custom colours, white until the user sets
  // them, kept for the next opening.
  COLORREF customColours[16] = {
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255)};
  // The character of the Ctrl key that last worked the clipboard, which
  // is not queued when it follows; 0 for none.
  uint32_t clipboardChar = 0;
  ConsoleBuffer buffer{this};
  ConsoleMouse mouse{&buffer, this};
  ConsoleStreams streams{stdin, stdout, stderr};
  KeyQueue keys;

  // ConsoleView: the Win32 calls the buffer asks for.
  void InvalidateCells(int line, int column, int count, bool erase) override;
  void InvalidateAll() override;
  void ScrollLines(int lines) override;
  void SetScrollBarRange(int lastTopLine) override;
  void SetScrollBarThumb(int topLine, bool redraw) override;
  void MoveCaret(int line, int column) override;
  void Restore() override;
  void Beep() override;
  void SetCaption(const char* text) override;
  void ResizeWindow(int clientWidth, int clientHeight) override;
  void ReleaseMouse() override;
  void CaptureMouse() override;
  void StartDragTimer() override;

  // WM_TIMER of the thumb timer: the scroll bar drawn at its position.
  void DrawPendingThumb();
  // After a paint: the client area shows the buffer again.
  void Painted();
};

// The timer that draws the scroll bar's last position (666 is suspend's,
// 667 the mouse selection's).
constexpr UINT_PTR kThumbTimer = 668;

// Measures the cells of the console's font (the system fixed font when it
// has none).
void MeasureCells(ConsoleWindow* console);
// Makes [description] the console's font, drawn in [textColour]; the old
// font is deleted. False, leaving the system fixed font, when no font can
// be made from the description.
bool UseFont(ConsoleWindow* console, const LOGFONTA& description,
             COLORREF textColour);
// Makes [colour] the background the class erases to; the stock white
// brush stays when no brush of the colour can be made.
void UseBackground(ConsoleWindow* console, COLORREF colour);
// The caret of the focused console: made at the cursor cell, and removed.
void ShowConsoleCaret(ConsoleWindow* console);
void HideConsoleCaret(ConsoleWindow* console);
bool ConsoleHasFocus(const ConsoleWindow* console);

// The console window class: one per instance ("Tavro%08lX"), so two
// running programs never share one.
std::string ConsoleClassName(HINSTANCE instance);
bool RegisterConsoleClass(HINSTANCE instance, const char* className);

// Makes the record and its window of class [className]; the window field
// stays null when the window cannot be made.
ConsoleWindow* CreateConsoleWindow(HINSTANCE instance, const char* className);
void DestroyConsoleWindow(ConsoleWindow* console);
HWND ConsoleHandle(ConsoleWindow* console);
void ConsoleReleaseMouse(ConsoleWindow* console);

LRESULT CALLBACK MainWindowProcedure(HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam);
