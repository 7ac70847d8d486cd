// Reading the console's saved Font, Color and Position values.
#include "platform/win32/console_settings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace {

// The room each value is read into; a longer value counts as unread.
constexpr size_t kFontValueBytes = 300;
constexpr size_t kColorValueBytes = 100;
constexpr size_t kPositionValueBytes = 300;

constexpr int kFontFields = 17;

// The limit leaves room for a closing zero: with 100, a value of 99 characters passes and one of
// 100 fails. When only the length fails, [text] still holds the value, so callers look at it only
// after true.
bool ReadSettingText(const char* name, size_t bytes, std::string* text) {
  return platform::ReadSetting(name, text) && text->size() < bytes;
}

// Keeps the low eight bits, so a number outside 0-255 wraps instead of failing: 256 becomes 0 and
// -1 becomes 255.
BYTE LowByte(int value) { return static_cast<BYTE>(value); }

}  // namespace

bool ParseFontSetting(const char* text, ConsoleFontSetting* font) {
  int red, green, blue;
  int height, width, escapement, orientation, weight;
  int italic, underline, strikeOut, charSet, outPrecision, clipPrecision,
      quality, pitchAndFamily;
  // Zeroed because the memcpy below copies the whole array, including the bytes after the name's
  // end.
  char face[LF_FACESIZE] = {};
  // The face is cut to what a LOGFONT holds (31 characters and a zero);
  // the width below must stay LF_FACESIZE - 1.
  static_assert(LF_FACESIZE == 32);
  // sscanf counts the fields it stored. An empty face "" stores nothing for the last one, giving
  // 16, so the value is refused. A face over 31 characters is cut and still counts as 17, since
  // nothing after the last field affects the count.
  int read =
      sscanf(text,
             "(%d,%d,%d),%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,"
             "\"%31[^\"]\"",
             &red, &green, &blue, &height, &width, &escapement, &orientation,
             &weight, &italic, &underline, &strikeOut, &charSet, &outPrecision,
             &clipPrecision, &quality, &pitchAndFamily, face);
  if (read != kFontFields) return false;
  LOGFONTA& d = font->description;
  d = {};
  d.lfHeight = height;
  d.lfWidth = width;
  d.lfEscapement = escapement;
  d.lfOrientation = orientation;
  d.lfWeight = weight;
  d.lfItalic = LowByte(italic);
  d.lfUnderline = LowByte(underline);
  d.lfStrikeOut = LowByte(strikeOut);
  d.lfCharSet = LowByte(charSet);
  d.lfOutPrecision = LowByte(outPrecision);
  d.lfClipPrecision = LowByte(clipPrecision);
  d.lfQuality = LowByte(quality);
  d.lfPitchAndFamily = LowByte(pitchAndFamily);
  memcpy(d.lfFaceName, face, sizeof face);
  font->textColour = RGB(LowByte(red), LowByte(green), LowByte(blue));
  return true;
}

bool ParseColorSetting(const char* text, COLORREF* colour) {
  int red, green, blue;
  // Only the three numbers are counted; "(1,2,3" without its closing bracket passes too.
  if (sscanf(text, "(%d,%d,%d)", &red, &green, &blue) != 3) return false;
  *colour = RGB(LowByte(red), LowByte(green), LowByte(blue));
  return true;
}

bool ParsePositionSetting(const char* text, ConsolePositionSetting* position) {
  // Read into a local first, because sscanf stores fields as it goes: "(10,20" would otherwise
  // change x and y before failing.
  ConsolePositionSetting p;
  if (sscanf(text, "(%d,%d,%d,%d)", &p.x, &p.y, &p.width, &p.height) != 4)
    return false;
  *position = p;
  return true;
}

bool ReadFontSetting(ConsoleFontSetting* font) {
  std::string text;
  return ReadSettingText("Font", kFontValueBytes, &text) &&
         ParseFontSetting(text.c_str(), font);
}

bool ReadColorSetting(COLORREF* colour) {
  std::string text;
  return ReadSettingText("Color", kColorValueBytes, &text) &&
         ParseColorSetting(text.c_str(), colour);
}

bool ReadPositionSetting(ConsolePositionSetting* position) {
  std::string text;
  return ReadSettingText("Position", kPositionValueBytes, &text) &&
         ParsePositionSetting(text.c_str(), position);
}
