// Object handle strings: the text made for a pointer and an id, and which
// texts read back as handles (as scanf's %lx reads the two numbers).
#include "winlib/ole_handle.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(OleHandleTest, FormatsPointerAndIdInLowerCaseHex) {
  EXPECT_EQ(FormatOleHandle({0x114E19C4, 1}), "__VEK__OLE_OBJECT__114e19c4 1");
  EXPECT_EQ(FormatOleHandle({0, 0xABC}), "__VEK__OLE_OBJECT__0 abc");
  EXPECT_EQ(FormatOleHandle({0xFFFFFFFF, 0xFFFFFFFF}),
            "__VEK__OLE_OBJECT__ffffffff ffffffff");
}

TEST(OleHandleTest, ReadsBackWhatItFormats) {
  const OleHandle made = {0x7ffe1234, 42};
  OleHandle read = {0, 0};
  ASSERT_TRUE(ParseOleHandle(FormatOleHandle(made), &read));
  EXPECT_EQ(read.pointer, made.pointer);
  EXPECT_EQ(read.id, made.id);
}

struct ParseCase {
  const char* text;
  bool isHandle;
  uint64_t pointer;
  uint64_t id;
};

class OleHandleParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(OleHandleParseTest, ReadsTwoNumbersAfterThePrefix) {
  const ParseCase& c = GetParam();
  OleHandle read = {1, 1};
  EXPECT_EQ(ParseOleHandle(c.text, &read), c.isHandle) << c.text;
  if (c.isHandle) {
    EXPECT_EQ(read.pointer, c.pointer) << c.text;
    EXPECT_EQ(read.id, c.id) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OleHandleParseTest,
    testing::Values(ParseCase{"__VEK__OLE_OBJECT__1a2b 3", true, 0x1a2b, 3},
                    ParseCase{"__VEK__OLE_OBJECT__1A2B 3", true, 0x1a2b, 3},
                    ParseCase{"__VEK__OLE_OBJECT__10   20 and more", true, 0x10,
                              0x20},
                    ParseCase{"__VEK__OLE_OBJECT__10 0x20", true, 0x10, 0x20},
                    ParseCase{"__VEK__OLE_OBJECT__10", false, 0, 0},
                    ParseCase{"__VEK__OLE_OBJECT__ 10 ", false, 0, 0},
                    ParseCase{"__VEK__OLE_OBJECT__x 1", false, 0, 0},
                    ParseCase{"__vek__ole_object__10 20", false, 0, 0},
                    ParseCase{" __VEK__OLE_OBJECT__10 20", false, 0, 0},
                    ParseCase{"Scripting.Dictionary", false, 0, 0},
                    ParseCase{"", false, 0, 0}));

TEST(OleHandleTest, ReadsOnlyTheTextItIsGiven) {
  // An argument's text need not end in a zero byte: what follows the view
  // is not part of it.
  const std::string_view whole = "__VEK__OLE_OBJECT__12 34";
  OleHandle read = {0, 0};
  EXPECT_FALSE(ParseOleHandle(whole.substr(0, 21), &read));
  EXPECT_TRUE(ParseOleHandle(whole.substr(0, 23), &read));
  EXPECT_EQ(read.id, 3u);
}

}  // namespace
