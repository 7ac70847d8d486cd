// The console's saved values as text: the Font, Color and Position values
// of the program's settings, parsed and formatted without window-system
// types.
#pragma once

#include <string>

// A font description and the text colour drawn with it.
struct FontSettingValue {
  int red = 0, green = 0, blue = 0;
  int height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
  int italic = 0, underline = 0, strikeOut = 0, charSet = 0, outPrecision = 0,
      clipPrecision = 0, quality = 0, pitchAndFamily = 0;
  std::string face;  // at most kFaceLength characters
  static constexpr size_t kFaceLength = 31;
};

struct ColorSettingValue {
  int red = 255, green = 255, blue = 255;
};

// The outer window rectangle: left, top, width, height.
struct PositionSettingValue {
  int x = 0, y = 0, width = 0, height = 0;
};

// The room each value is read into, its zero byte included; a longer
// value counts as unread.
constexpr size_t kFontValueBytes = 300;
constexpr size_t kColorValueBytes = 100;
constexpr size_t kPositionValueBytes = 300;

// Each parser is false, leaving its result alone, unless every field of
// the value was read. A longer face name is cut to what a font holds.
bool ParseFontSetting(const std::string& text, FontSettingValue* font);
bool ParseColorSetting(const std::string& text, ColorSettingValue* colour);
bool ParsePositionSetting(const std::string& text,
                          PositionSettingValue* position);

std::string FormatFontSetting(const FontSettingValue& font);
std::string FormatColorSetting(const ColorSettingValue& colour);
std::string FormatPositionSetting(const PositionSettingValue& position);
