// The console's saved values read and written as text.
#include "console/console_setting_values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the conversions between the console's saved font, colour and position settings and their
// text. The parse functions fill a structure and return true, or return false on malformed text,
// and the format functions write the structure back, so good values are checked in both
// directions. This font is the well-formed sample that the malformed ones are varied from.
const char kDejaVu[] =
    "(255,0,0),-16,0,0,0,400,0,0,0,0,0,0,0,49,\"DejaVu Sans Mono\"";

TEST(ConsoleSettingValuesTest, FontReadsAllSeventeenFields) {
  FontSettingValue f;
  ASSERT_TRUE(ParseFontSetting(
      "(1,2,3),4,5,6,7,8,9,10,11,12,13,14,15,16,\"Face Name\"", &f));
  // The sample's numbers run from 1 to 16, so a field filled from the wrong place differs from its
  // index plus one.
  int fields[] = {
      f.red,          f.green,         f.blue,        f.height,
      f.width,        f.escapement,    f.orientation, f.weight,
      f.italic,       f.underline,     f.strikeOut,   f.charSet,
      f.outPrecision, f.clipPrecision, f.quality,     f.pitchAndFamily};
  for (int i = 0; i < 16; i++) EXPECT_EQ(fields[i], i + 1);
  EXPECT_EQ(f.face, "Face Name");
  EXPECT_EQ(FormatFontSetting(f),
            "(1,2,3),4,5,6,7,8,9,10,11,12,13,14,15,16,\"Face Name\"");
  ASSERT_TRUE(ParseFontSetting(kDejaVu, &f));
  EXPECT_EQ(FormatFontSetting(f), kDejaVu);
}

TEST(ConsoleSettingValuesTest, MalformedFontsAreIgnored) {
  std::string dejaVu = kDejaVu;
  // Each text breaks one rule. Cutting at the last comma, for example, drops the face name and
  // leaves the sixteen numbers.
  const std::string cases[] = {
      dejaVu.substr(0, dejaVu.rfind(',')),  // sixteen fields
      "(255,0,0),-16,0,0,0,400,0,0,0,0,0,0,0,49,\"\"",
      "(255,0),-16,0,0,0,400,0,0,0,0,0,0,0,49,\"DejaVu Sans Mono\"",
      "255,0,0,-16,0,0,0,400,0,0,0,0,0,0,0,49,\"DejaVu Sans Mono\"",
      "(255,0,0),-16,0,0,0,400,0,0,x,0,0,0,0,49,\"DejaVu Sans Mono\"",
      "(255,0,0),-16,0,0,0,400,0,0,0,0,0,0,0,49,\"" + std::string(300, 'Q') +
          "\"",  // longer than the room it is read into
      "",
  };
  for (const std::string& text : cases) {
    FontSettingValue f;
    // A marker set beforehand shows that a refused text does not touch the structure.
    f.face = "kept";
    EXPECT_FALSE(ParseFontSetting(text, &f)) << text;
    EXPECT_EQ(f.face, "kept") << text;
  }
}

TEST(ConsoleSettingValuesTest, LongFaceNamesAreCut) {
  std::string face(40, 'F');
  FontSettingValue f;
  ASSERT_TRUE(ParseFontSetting(
      "(0,0,0),1,2,3,4,5,6,7,8,9,10,11,12,13,\"" + face + "\"", &f));
  // Forty characters are cut to 31 on reading, and again on writing when the structure holds a
  // longer name.
  EXPECT_EQ(f.face, face.substr(0, 31));
  f.face = face;
  std::string text = FormatFontSetting(f);
  EXPECT_EQ(text.substr(text.find('"')), "\"" + face.substr(0, 31) + "\"");
}

TEST(ConsoleSettingValuesTest, ColorAndPosition) {
  ColorSettingValue c;
  ASSERT_TRUE(ParseColorSetting("(0,0,128)", &c));
  EXPECT_EQ(c.red + c.green, 0);
  EXPECT_EQ(c.blue, 128);
  EXPECT_EQ(FormatColorSetting({10, 20, 30}), "(10,20,30)");
  PositionSettingValue p;
  ASSERT_TRUE(ParsePositionSetting("(-4,20,500,300)", &p));
  EXPECT_EQ(FormatPositionSetting(p), "(-4,20,500,300)");
  for (const char* text : {"(0,0)", "0,0,128", "(0,0,blue)", ""}) {
    ColorSettingValue kept{1, 2, 3};
    EXPECT_FALSE(ParseColorSetting(text, &kept)) << text;
    EXPECT_EQ(kept.red, 1) << text;
  }
  // A position needs four numbers in parentheses, so (10,20,500), which has the form of a colour,
  // is refused here.
  for (const char* text :
       {"(1,2)", "(10,20,500)", "10,20,500,300", "(10,20,x,300)", ""}) {
    PositionSettingValue kept{7, 7, 7, 7};
    EXPECT_FALSE(ParsePositionSetting(text, &kept)) << text;
    EXPECT_EQ(kept.x, 7) << text;
  }
}

}  // namespace
