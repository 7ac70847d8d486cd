// The mouse wheel over the console window: lines or pages per notch as the
// system's wheel setting says, as other text windows scroll.
#include "platform/win32/console_wheel.h"

#include "platform/win32/main_window.h"

namespace {

constexpr UINT kDefaultWheelLines = 3;

// Wheels that report finer steps than a notch add up here; the console is
// one per process.
int g_wheelDelta = 0;

UINT WheelScrollLines() {
  UINT lines = kDefaultWheelLines;
  if (!SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
    lines = kDefaultWheelLines;
  return lines;
}

void Scroll(ConsoleWindow* console, int request, int times) {
  for (int i = 0; i < times; i++) console->buffer.VerticalScroll(request, 0);
}

}  // namespace

void OnMouseWheel(ConsoleWindow* console, WPARAM wParam) {
  const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
  // Turning the other way starts afresh.
  if ((delta > 0) != (g_wheelDelta > 0)) g_wheelDelta = 0;
  g_wheelDelta += delta;
  const UINT lines = WheelScrollLines();
  if (lines == 0) {
    g_wheelDelta = 0;
    return;
  }
  // Away from the user (a positive delta) shows earlier lines.
  if (lines == WHEEL_PAGESCROLL) {
    const int pages = g_wheelDelta / WHEEL_DELTA;
    g_wheelDelta -= pages * WHEEL_DELTA;
    Scroll(console, pages > 0 ? kScrollPageUp : kScrollPageDown,
           pages > 0 ? pages : -pages);
    return;
  }
  const int steps = g_wheelDelta * static_cast<int>(lines) / WHEEL_DELTA;
  g_wheelDelta -= steps * WHEEL_DELTA / static_cast<int>(lines);
  Scroll(console, steps > 0 ? kScrollLineUp : kScrollLineDown,
         steps > 0 ? steps : -steps);
}
