// The console's saved look and place: the Font, Color and Position values
// of the program's settings, read once when the console is made and
// written by its Save Settings menu item.
#pragma once

#include <windows.h>

struct ConsoleFontSetting {
  LOGFONTA description;
  COLORREF textColour;
};

struct ConsolePositionSetting {
  int x, y, width, height;
};

// The saved values; false when missing, too long or malformed.
bool ReadFontSetting(ConsoleFontSetting* font);
bool ReadColorSetting(COLORREF* colour);
bool ReadPositionSetting(ConsolePositionSetting* position);

// Each writes its value, or deletes it for null.
void WriteFontSetting(const ConsoleFontSetting* font);
void WriteColorSetting(const COLORREF* colour);
void WritePositionSetting(const ConsolePositionSetting& position);
