// Writing a bound executable from a stand-in program file: the record found
// wherever the copy's blocks fall, its patch, and the fatal failures.
#include "driver/bind.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/startup.h"
#include "frontend_fixture.h"

namespace {

using frontend_test::FrontendTest;
using frontend_test::TempDirectory;

// The record of a program that carries no code: offset and length zero,
// then the tag with its zero.
const std::string kPlainRecord =
    std::string(8, '\0') + std::string("BindStats\0", 10);

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) {
  return std::ifstream(path, std::ios::binary).good();
}

uint32_t Le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; i--) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

std::string AsLe32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; i++) s += static_cast<char>(v >> 8 * i);
  return s;
}

class BindTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    saved_ = Startup();
    Startup().programDirectory = dir_.path() + "/";
    Startup().programFileName = "program.bin";
    Startup().bindTarget = target_;
    ASSERT_TRUE(TokenizeText("printf(\"x\");"));
  }
  void TearDown() override {
    Startup() = saved_;
    FrontendTest::TearDown();
  }

  // The stand-in program: [size] bytes of filler with the plain record at
  // each of [at].
  std::string MakeProgram(size_t size, const std::vector<size_t>& at) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i++)
      bytes[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    for (size_t p : at) bytes.replace(p, kPlainRecord.size(), kPlainRecord);
    WriteFile(program_, bytes);
    return bytes;
  }

  TempDirectory dir_;
  std::string program_ = dir_.path() + "/program.bin";
  std::string target_ = dir_.path() + "/bound.exe";
  StartupState saved_;
};

TEST_F(BindTest, RecordFoundWhereverTheBlocksFall) {
  // Blocks of 1000 bytes start at 0, 964, 1928, ...: each shares 36 bytes
  // with the one before it.
  struct Case {
    const char* what;
    size_t size;
    std::vector<size_t> records;
    size_t patched;
  } cases[] = {
      {"at the start", 3000, {0}, 0},
      {"across the first block's end", 3000, {990}, 990},
      {"in the overlap of two blocks", 3000, {964}, 964},
      {"across the second block's end", 3000, {1955}, 1955},
      {"the later of two", 3000, {100, 2500}, 2500},
      {"ending a file of one full block", 1000, {982}, 982},
      {"ending a file in its last short block", 1500, {1482}, 1482},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(target_.c_str());
    std::string program = MakeProgram(c.size, c.records);
    ASSERT_TRUE(WriteBoundExecutable(&context_));
    std::string bound = ReadFile(target_);
    ASSERT_GT(bound.size(), c.size);
    std::string stream = bound.substr(c.size);
    std::string expected = program;
    expected.replace(c.patched, 8,
                     AsLe32(static_cast<uint32_t>(c.size)) +
                         AsLe32(static_cast<uint32_t>(stream.size())));
    EXPECT_EQ(bound.substr(0, c.size), expected);
    // The stream is the global code alone: start mark, its name, end mark.
    EXPECT_EQ(stream.substr(0, 4), std::string("\xFF\xFF\x17\x00", 4));
    EXPECT_EQ(stream.substr(4, 23), ":Global Initialization:");
    EXPECT_EQ(stream.substr(stream.size() - 2), "\xFE\xFF");
    EXPECT_EQ(Le32(bound, c.patched + 4), stream.size());
  }
}

TEST_F(BindTest, FailuresAreFatalAndLeaveNoTargetBehind) {
  struct Case {
    const char* what;
    bool program;        // the program file exists
    bool record;         // and holds the record
    bool targetExists;   // a file of the target's name is there already
    const char* folder;  // of the target, under the test directory
    const char* message;
  } cases[] = {
      {"program unreadable", false, false, false, "",
       "0100: Unable to open \".*/program.bin\" for reading\\."},
      {"no record", true, false, false, "",
       "0103: Error in source file \".*/program.bin\"\\."},
      {"target exists", true, true, true, "",
       "0101: Bound file \".*/bound.exe\" already exists; cannot overwrite\\."},
      {"target folder missing", true, true, false, "/missing",
       "0102: Unable to open \".*/missing/bound.exe\" for writing\\."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(program_.c_str());
    std::remove(target_.c_str());
    if (c.program)
      MakeProgram(2000,
                  c.record ? std::vector<size_t>{500} : std::vector<size_t>{});
    if (c.targetExists) WriteFile(target_, "keep me");
    Startup().bindTarget = dir_.path() + c.folder + "/bound.exe";
    EXPECT_EXIT(WriteBoundExecutable(&context_), ::testing::ExitedWithCode(255),
                c.message);
    if (c.targetExists) {
      EXPECT_EQ(ReadFile(target_), "keep me");
    } else {
      EXPECT_FALSE(Exists(Startup().bindTarget));
    }
  }
}

}  // namespace
