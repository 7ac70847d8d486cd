// The font and background dialogs of the console's system menu.
#include "platform/win32/console_dialogs.h"

#include <windows.h>
// commdlg.h needs windows.h first.
#include <commdlg.h>

#include "platform/win32/main_window.h"

void ChooseConsoleFont(ConsoleWindow* console) {
  // The dialog edits a copy: a cancelled dialog leaves the font alone.
  LOGFONTA description = console->fontDescription;
  CHOOSEFONTA choice = {};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = console->window;
  choice.lpLogFont = &description;
  choice.rgbColors = console->textColour;
  choice.Flags =
      CF_SCREENFONTS | CF_EFFECTS | CF_FIXEDPITCHONLY | CF_FORCEFONTEXIST;
  if (console->font) choice.Flags |= CF_INITTOLOGFONTSTRUCT;
  if (!ChooseFontA(&choice)) return;
  bool focused = ConsoleHasFocus(console);
  if (focused) HideConsoleCaret(console);
  UseFont(console, description, choice.rgbColors);
  MeasureCells(console);
  ConsoleBuffer& b = console->buffer;
  console->ResizeWindow(b.Columns() * b.CellWidth(), b.Rows() * b.CellHeight());
  console->InvalidateAll();
  b.UpdateScrollRange(true);
  if (focused) ShowConsoleCaret(console);
}

void ChooseConsoleBackground(ConsoleWindow* console) {
  CHOOSECOLORA choice = {};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = console->window;
  choice.rgbResult = console->backgroundColour;
  choice.lpCustColors = console->customColours;
  choice.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!ChooseColorA(&choice)) return;
  UseBackground(console, choice.rgbResult);
  console->InvalidateAll();
}
