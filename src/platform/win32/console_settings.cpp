// The console's saved Font, Color and Position values, between their text
// form and the font description, colour and rectangle the window uses.
#include "platform/win32/console_settings.h"

#include <cstring>
#include <string>

#include "console/console_setting_values.h"
#include "platform/platform.h"

namespace {

// Keeps the low eight bits, so a number outside 0-255 wraps instead of failing: 256 becomes 0 and
// -1 becomes 255.
BYTE LowByte(int value) { return static_cast<BYTE>(value); }

COLORREF ToColour(int red, int green, int blue) {
  return RGB(LowByte(red), LowByte(green), LowByte(blue));
}

LOGFONTA ToDescription(const FontSettingValue& f) {
  LOGFONTA d = {};
  d.lfHeight = f.height;
  d.lfWidth = f.width;
  d.lfEscapement = f.escapement;
  d.lfOrientation = f.orientation;
  d.lfWeight = f.weight;
  d.lfItalic = LowByte(f.italic);
  d.lfUnderline = LowByte(f.underline);
  d.lfStrikeOut = LowByte(f.strikeOut);
  d.lfCharSet = LowByte(f.charSet);
  d.lfOutPrecision = LowByte(f.outPrecision);
  d.lfClipPrecision = LowByte(f.clipPrecision);
  d.lfQuality = LowByte(f.quality);
  d.lfPitchAndFamily = LowByte(f.pitchAndFamily);
  static_assert(sizeof d.lfFaceName == FontSettingValue::kFaceLength + 1);
  memcpy(d.lfFaceName, f.face.c_str(), f.face.size() + 1);
  return d;
}

FontSettingValue FromDescription(const LOGFONTA& d, COLORREF colour) {
  FontSettingValue f;
  f.red = GetRValue(colour);
  f.green = GetGValue(colour);
  f.blue = GetBValue(colour);
  f.height = d.lfHeight;
  f.width = d.lfWidth;
  f.escapement = d.lfEscapement;
  f.orientation = d.lfOrientation;
  f.weight = d.lfWeight;
  f.italic = d.lfItalic;
  f.underline = d.lfUnderline;
  f.strikeOut = d.lfStrikeOut;
  f.charSet = d.lfCharSet;
  f.outPrecision = d.lfOutPrecision;
  f.clipPrecision = d.lfClipPrecision;
  f.quality = d.lfQuality;
  f.pitchAndFamily = d.lfPitchAndFamily;
  f.face.assign(d.lfFaceName, strnlen(d.lfFaceName, sizeof d.lfFaceName));
  return f;
}

}  // namespace

bool ReadFontSetting(ConsoleFontSetting* font) {
  std::string text;
  FontSettingValue value;
  if (!platform::ReadSetting("Font", &text) || !ParseFontSetting(text, &value))
    return false;
  font->description = ToDescription(value);
  font->textColour = ToColour(value.red, value.green, value.blue);
  return true;
}

bool ReadColorSetting(COLORREF* colour) {
  std::string text;
  ColorSettingValue value;
  if (!platform::ReadSetting("Color", &text) ||
      !ParseColorSetting(text, &value))
    return false;
  *colour = ToColour(value.red, value.green, value.blue);
  return true;
}

bool ReadPositionSetting(ConsolePositionSetting* position) {
  std::string text;
  PositionSettingValue value;
  if (!platform::ReadSetting("Position", &text) ||
      !ParsePositionSetting(text, &value))
    return false;
  *position = {value.x, value.y, value.width, value.height};
  return true;
}

void WriteFontSetting(const ConsoleFontSetting* font) {
  if (!font) {
    platform::WriteSetting("Font", nullptr);
    return;
  }
  std::string text =
      FormatFontSetting(FromDescription(font->description, font->textColour));
  platform::WriteSetting("Font", text.c_str());
}

void WriteColorSetting(const COLORREF* colour) {
  if (!colour) {
    platform::WriteSetting("Color", nullptr);
    return;
  }
  ColorSettingValue value{GetRValue(*colour), GetGValue(*colour),
                          GetBValue(*colour)};
  platform::WriteSetting("Color", FormatColorSetting(value).c_str());
}

void WritePositionSetting(const ConsolePositionSetting& p) {
  std::string text = FormatPositionSetting({p.x, p.y, p.width, p.height});
  platform::WriteSetting("Position", text.c_str());
}
