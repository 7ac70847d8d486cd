// The console's saved look and place: the Font, Color and Position values
// of the program's settings, read once when the console is made.
#pragma once

#include <windows.h>

struct ConsoleFontSetting {
  LOGFONTA description;
  COLORREF textColour;
};

struct ConsolePositionSetting {
  int x, y, width, height;
};

// Each parser is false, leaving its result alone, unless every field of
// the value was read.
bool ParseFontSetting(const char* text, ConsoleFontSetting* font);
bool ParseColorSetting(const char* text, COLORREF* colour);
bool ParsePositionSetting(const char* text, ConsolePositionSetting* position);

// The saved values; false when missing, too long or malformed.
bool ReadFontSetting(ConsoleFontSetting* font);
bool ReadColorSetting(COLORREF* colour);
bool ReadPositionSetting(ConsolePositionSetting* position);
