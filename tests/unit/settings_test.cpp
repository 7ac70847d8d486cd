// The host's settings store: the per-user settings file under the user's
// configuration directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "frontend_fixture.h"
#include "platform/platform.h"

namespace {

using frontend_test::TempDirectory;

// Points the configuration directory at a folder of the test's own.
class SettingsTest : public ::testing::Test {
 protected:
  // The member dir_ is already built when this body runs, so its path is ready to use.
  SettingsTest() {
    const char* saved = getenv("XDG_CONFIG_HOME");
    // A flag is kept beside the text because an unset variable and one set to an empty string must
    // be put back differently.
    hadSaved_ = saved != nullptr;
    // The value is copied before setenv runs, since setenv may invalidate the pointer that getenv
    // gave.
    if (saved) saved_ = saved;
    setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
  }
  ~SettingsTest() override {
    if (hadSaved_)
      setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  // Gives the raw bytes, so tests can check line order and spelling; a file that does not exist
  // gives an empty string.
  std::string File() const {
    std::ifstream in(dir_.path() + "/tavro/settings");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::string Read(const char* name) {
    std::string value;
    return platform::ReadSetting(name, &value) ? value : "<none>";
  }

  TempDirectory dir_;
  std::string saved_;
  bool hadSaved_ = false;
};

TEST_F(SettingsTest, ValuesAreReadByNameInAnyCase) {
  EXPECT_EQ(Read("VEKPATH"), "<none>");  // no file yet
  dir_.Write("tavro/settings",
             "# made by hand\n"
             "Color=(0,0,128)\r\n"
             "no equals sign\n"
             "VEKPATH=/a:/b=c\n"
             "vekpath=/second\n"
             "Empty=\n");
  // The name ends at the first equals sign, so the value keeps its own "=", and the earlier of two
  // matching lines wins over "/second".
  EXPECT_EQ(Read("VEKPATH"), "/a:/b=c");
  EXPECT_EQ(Read("VekPath"), "/a:/b=c");
  // The carriage return before the line feed is not part of the value.
  EXPECT_EQ(Read("Color"), "(0,0,128)");
  EXPECT_EQ(Read("Empty"), "");
  EXPECT_EQ(Read("# made by hand"), "<none>");
  EXPECT_EQ(Read("Font"), "<none>");
}

TEST_F(SettingsTest, WritingReplacesAddsAndDeletes) {
  ASSERT_TRUE(platform::WriteSetting("Position", "(1,2,3,4)"));
  EXPECT_EQ(File(), "Position=(1,2,3,4)\n");  // the folders are made
  dir_.Write("tavro/settings",
             "# keep me\nColor=(1,1,1)\nPosition=(0,0,0,0)\ncolor=(2,2,2)\n");
  ASSERT_TRUE(platform::WriteSetting("COLOR", "(0,0,128)"));
  // The new line takes the place and the spelling of the write, and the second match, "color",
  // goes away.
  EXPECT_EQ(File(), "# keep me\nCOLOR=(0,0,128)\nPosition=(0,0,0,0)\n");
  ASSERT_TRUE(platform::WriteSetting("Font", "(0,0,0)"));
  ASSERT_TRUE(platform::WriteSetting("Color", nullptr));
  // Deleting a name that is not there counts as success.
  ASSERT_TRUE(platform::WriteSetting("Missing", nullptr));
  EXPECT_EQ(File(), "# keep me\nPosition=(0,0,0,0)\nFont=(0,0,0)\n");
  // A value of more than one line cannot be kept.
  EXPECT_FALSE(platform::WriteSetting("Font", "a\nb"));
  // The refused write left the earlier value in place.
  EXPECT_EQ(Read("Font"), "(0,0,0)");
}

TEST_F(SettingsTest, RelativeConfigurationDirectoryIsNotUsed) {
  dir_.Write("home/.config/tavro/settings", "VEKPATH=/from/home\n");
  dir_.Write("tavro/settings", "VEKPATH=/from/config\n");
  const char* home = getenv("HOME");
  std::string savedHome = home ? home : "";
  setenv("HOME", (dir_.path() + "/home").c_str(), 1);
  EXPECT_EQ(Read("VEKPATH"), "/from/config");
  // A relative path is passed over in favour of .config under HOME, just as an unset variable is.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(Read("VEKPATH"), "/from/home");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(Read("VEKPATH"), "/from/home");
  setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
