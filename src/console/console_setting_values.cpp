// Parsing and formatting the console's saved Font, Color and Position values.
#include "console/console_setting_values.h"

#include <cstdio>

namespace {

constexpr int kFontFields = 17;

// A value past its room was cut when read: it counts as unread.
bool Fits(const std::string& text, size_t bytes) { return text.size() < bytes; }

}  // namespace

bool ParseFontSetting(const std::string& text, FontSettingValue* font) {
  if (!Fits(text, kFontValueBytes)) return false;
  FontSettingValue f;
  char face[FontSettingValue::kFaceLength + 1] = {};
  // The width of the face conversion must stay kFaceLength.
  static_assert(FontSettingValue::kFaceLength == 31);
  int read = sscanf(text.c_str(),
                    "(%d,%d,%d),%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,"
                    "\"%31[^\"]\"",
                    &f.red, &f.green, &f.blue, &f.height, &f.width,
                    &f.escapement, &f.orientation, &f.weight, &f.italic,
                    &f.underline, &f.strikeOut, &f.charSet, &f.outPrecision,
                    &f.clipPrecision, &f.quality, &f.pitchAndFamily, face);
  if (read != kFontFields) return false;
  f.face = face;
  *font = f;
  return true;
}

bool ParseColorSetting(const std::string& text, ColorSettingValue* colour) {
  ColorSettingValue c;
  if (!Fits(text, kColorValueBytes) ||
      sscanf(text.c_str(), "(%d,%d,%d)", &c.red, &c.green, &c.blue) != 3)
    return false;
  *colour = c;
  return true;
}

bool ParsePositionSetting(const std::string& text,
                          PositionSettingValue* position) {
  PositionSettingValue p;
  if (!Fits(text, kPositionValueBytes) ||
      sscanf(text.c_str(), "(%d,%d,%d,%d)", &p.x, &p.y, &p.width, &p.height) !=
          4)
    return false;
  *position = p;
  return true;
}

std::string FormatFontSetting(const FontSettingValue& f) {
  char text[kFontValueBytes];
  snprintf(text, sizeof text,
           "(%d,%d,%d),%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,\"%s\"", f.red,
           f.green, f.blue, f.height, f.width, f.escapement, f.orientation,
           f.weight, f.italic, f.underline, f.strikeOut, f.charSet,
           f.outPrecision, f.clipPrecision, f.quality, f.pitchAndFamily,
           f.face.substr(0, FontSettingValue::kFaceLength).c_str());
  return text;
}

std::string FormatColorSetting(const ColorSettingValue& c) {
  char text[kColorValueBytes];
  snprintf(text, sizeof text, "(%d,%d,%d)", c.red, c.green, c.blue);
  return text;
}

std::string FormatPositionSetting(const PositionSettingValue& p) {
  char text[kPositionValueBytes];
  snprintf(text, sizeof text, "(%d,%d,%d,%d)", p.x, p.y, p.width, p.height);
  return text;
}
