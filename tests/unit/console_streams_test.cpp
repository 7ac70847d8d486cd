// The console's attached streams and the names of the standard streams.
#include "console/console_streams.h"

#include <gtest/gtest.h>

namespace {

// Distinct stream identities; the list never reads through them.
std::FILE* Fake(int n) {
  // Being static, the array gives the same address for the same n on each call; n must stay within
  // 0 to 7.
  static char cells[8];
  return reinterpret_cast<std::FILE*>(&cells[n]);
}

class ConsoleStreamsTest : public ::testing::Test {
 protected:
  std::FILE* in = Fake(0);
  std::FILE* out = Fake(1);
  std::FILE* err = Fake(2);
  std::FILE* file = Fake(3);
  // Members are initialized in the order they are declared, so this one must come after the three
  // streams it is built from.
  ConsoleStreams streams{in, out, err};
};

TEST_F(ConsoleStreamsTest, StandardStreamsStartAttachedAsCon) {
  for (std::FILE* s : {in, out, err}) {
    EXPECT_TRUE(streams.IsAttached(s));
    EXPECT_STREQ(streams.StreamName(s), "CON");
  }
  EXPECT_FALSE(streams.IsAttached(file));
  EXPECT_EQ(streams.StreamName(file), nullptr);
}

TEST_F(ConsoleStreamsTest, OnlyConsoleNamesAttach) {
  struct Case {
    const char* name;
    bool attached;
  } cases[] = {
      {"CON", true},    {"con", true},      {"Con:", true}, {"CONX", false},
      {"CON:x", false}, {"out.txt", false}, {"", false},
  };
  for (const Case& c : cases) {
    // The same stream goes through all the cases: it is attached when CONX arrives, so a name that
    // is not the console's also has to detach it.
    streams.Attach(file, c.name);
    EXPECT_EQ(streams.IsAttached(file), c.attached) << c.name;
  }
}

TEST_F(ConsoleStreamsTest, ReopeningAStandardStreamRecordsItsName) {
  streams.Attach(out, "log.txt");
  EXPECT_FALSE(streams.IsAttached(out));
  EXPECT_STREQ(streams.StreamName(out), "log.txt");
  // The name is kept as it was given, not turned into "CON".
  streams.Attach(out, "con:");
  EXPECT_TRUE(streams.IsAttached(out));
  EXPECT_STREQ(streams.StreamName(out), "con:");
}

TEST_F(ConsoleStreamsTest, AttachingTwiceListsOnceAndDetachRemoves) {
  streams.Attach(file, "CON");
  streams.Attach(file, "CON");
  // One Detach has to be enough; a second entry in the list would leave the stream attached.
  streams.Detach(file);
  EXPECT_FALSE(streams.IsAttached(file));
  streams.Detach(in);
  EXPECT_FALSE(streams.IsAttached(in));
  EXPECT_TRUE(streams.IsAttached(out));
  EXPECT_STREQ(streams.StreamName(in), "CON");
}

}  // namespace
