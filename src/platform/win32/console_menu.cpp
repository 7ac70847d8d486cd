// The console's system menu items and what each does.
#include "platform/win32/console_menu.h"

#include "base/run_flags.h"
#include "platform/win32/console_dialogs.h"
#include "platform/win32/console_settings.h"
#include "platform/win32/main_window.h"

void AddConsoleMenu(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (!menu) return;
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, kMenuBreak, "Brea&k\tCtrl+Break");
  AppendMenuA(menu, MF_STRING, kMenuFont, "&Font...");
  AppendMenuA(menu, MF_STRING, kMenuBackground, "&Background...");
  AppendMenuA(menu, MF_STRING, kMenuSaveSettings, "S&ave Settings");
}

bool OnConsoleCommand(ConsoleWindow* console, WPARAM command) {
  switch (command) {
    case kMenuBreak:
      g_breakFlag = true;
      return true;
    case kMenuFont:
      ChooseConsoleFont(console);
      return true;
    case kMenuBackground:
      ChooseConsoleBackground(console);
      return true;
    case kMenuSaveSettings:
      SaveConsoleSettings(console);
      return true;
  }
  return false;
}

namespace {

// A minimized window's rectangle is its icon's, far off the screen: the
// place it comes back to is the one worth keeping.
RECT SavedRectangle(HWND window) {
  RECT r;
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  if (IsIconic(window) && GetWindowPlacement(window, &placement))
    return placement.rcNormalPosition;
  GetWindowRect(window, &r);
  return r;
}

}  // namespace

void SaveConsoleSettings(ConsoleWindow* console) {
  ConsoleFontSetting font{console->fontDescription, console->textColour};
  WriteFontSetting(console->font ? &font : nullptr);
  WriteColorSetting(console->backgroundBrush ? &console->backgroundColour
                                             : nullptr);
  RECT r = SavedRectangle(console->window);
  WritePositionSetting({r.left, r.top, r.right - r.left, r.bottom - r.top});
}
