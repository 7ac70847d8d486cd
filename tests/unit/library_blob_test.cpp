// Data descriptions at the byte level: FLOAT80 fields, byte order, record
// padding, and script addresses.
#include <cstring>
#include <string>
#include <vector>

#include "library/data_description.h"
#include "library/memory_access.h"
#include "library_test_support.h"

namespace {

// Checks the raw bytes BLObPut stores, and what BLObGet reads back, for the negative codes that
// describe a field. The blob cases call the library by name and compare the bytes from the lowest
// index to the highest. Byte order comes from the script global _BigEndianMode, which a case sets
// before its call. The last test needs no fixture and covers the mapping between pointers and the
// 32-bit integers scripts hold.
class BlobTest : public LibraryTest {
 protected:
  // A global blob of [n] bytes, each 0xAA.
  Var* Filled(const char* name, int n) {
    Var* b = G(name);
    InitVar(b, kTypeByte, 1);
    // 0xAA differs from the bytes the tests store, so a place left alone can be told from a stored
    // zero.
    for (int k = 0; k < n; ++k) SetByteElement(b, k, 0xAA);
    return b;
  }

  std::vector<int> Bytes(Var* b) {
    std::vector<int> bytes;
    int32_t min = 0;
    const int32_t max = GetSpan(b, &min);
    for (int32_t k = min; k <= max; ++k) bytes.push_back(GetByteElement(b, k));
    return bytes;
  }
};

TEST_F(BlobTest, Float80LeavesItsLastTwoBytes) {
  Var* b = Filled("b", 10);
  // The answer is the offset after the field, 0 + 10, although only eight of the ten bytes are
  // written.
  EXPECT_EQ(CallInt("BLObPut", {b, Lit("0"), Lit("1.0"), Lit("-11")}), 10);
  // 1.0 as a double is 00 00 00 00 00 00 F0 3F.
  EXPECT_EQ(Bytes(b),
            (std::vector<int>{0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0xAA, 0xAA}));
}

TEST_F(BlobTest, BigEndianReversesTheWholeFloat80Field) {
  SetInt(FindVar(top_.globals, "_BigEndianMode"), 1);
  Var* b = Filled("b", 10);
  Call("BLObPut", {b, Lit("0"), Lit("1.0"), Lit("-11")});
  // The double ends the field in reverse order, so the two bytes left alone are now the first
  // ones.
  EXPECT_EQ(Bytes(b),
            (std::vector<int>{0xAA, 0xAA, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
  CallResult r = Call("BLObGet", {b, Lit("0"), Lit("-11")});
  ASSERT_NE(r.value, nullptr);
  EXPECT_EQ(GetFloat(r.value), 1.0);
  EXPECT_EQ(errors(), "");
}

TEST_F(BlobTest, IntegerFieldsByOrder) {
  // Values are cut to the field: 300 is 0x12C and leaves 0x2C in one byte. Fractions go toward
  // zero, so -2.9 is stored as -2, FE FF.
  const struct {
    const char* value;
    const char* description;
    bool bigEndian;
    std::vector<int> bytes;
  } cases[] = {
      {"0x123456", "-5", false, {0x56, 0x34, 0x12}},
      {"0x123456", "-6", true, {0x12, 0x34, 0x56}},
      {"-1", "-3", false, {0xFF, 0xFF}},
      {"0x12345678", "-7", true, {0x12, 0x34, 0x56, 0x78}},
      {"300", "-1", false, {0x2C}},
      {"2.9", "-2", false, {0x02}},
      {"-2.9", "-4", false, {0xFE, 0xFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " as " + c.description);
    SetInt(FindVar(top_.globals, "_BigEndianMode"), c.bigEndian ? 1 : 0);
    // A new blob for each row keeps bytes of a wider field from an earlier row out of the
    // comparison.
    Var* b = G(("b" + std::to_string(&c - cases)).c_str());
    Call("BLObPut", {b, Lit(c.value), Lit(c.description)});
    EXPECT_EQ(Bytes(b), c.bytes);
  }
}

TEST_F(BlobTest, UndefinedBlobTakesAnyOffset) {
  // An undefined blob with three arguments starts at 0.
  Var* b = G("b");
  EXPECT_EQ(CallInt("BLObPut", {b, Lit("7"), Lit("-1")}), 1);
  EXPECT_EQ(Bytes(b), (std::vector<int>{7}));
  // With an offset below the blob it grows at the front.
  EXPECT_EQ(CallInt("BLObPut", {b, Lit("-2"), Lit("0x0201"), Lit("-3")}), 0);
  int32_t min = 0;
  GetSpan(b, &min);
  EXPECT_EQ(min, -2);
  EXPECT_EQ(Bytes(b), (std::vector<int>{1, 2, 7}));
}

TEST_F(BlobTest, BlobMustBeAByteArray) {
  Var* n = Set("n", "{1, 2}");
  EXPECT_EQ(Call("BLObGet", {n, Lit("0"), Lit("-1")}).value, nullptr);
  EXPECT_EQ(errors(),
            "5002: Error with parameter 1 (n) in function \"BLObGet\": Must "
            "be an array of characters.|");
}

TEST_F(BlobTest, DescriptionsOutsideTheTableAreInvalid) {
  // -12 is one past the last code, FLOAT80 at -11. Arrays of integers or characters are refused as
  // well.
  const char* invalid[] = {"-12", "{1, 2}", "\"ab\""};
  for (const char* d : invalid) {
    SCOPED_TRACE(d);
    top_.state = kStateNone;
    errors().clear();
    EXPECT_EQ(Call("BLObPut", {G("b"), Lit("0"), Lit("1"), Lit(d)}).value,
              nullptr);
    EXPECT_EQ(errors(),
              "5116: Data description variable is invalid for data "
              "conversion.|");
  }
}

TEST(ScriptAddress, RoundTripsAndKeepsArithmetic) {
  static char block[3 << 20];
  // The points lie at both ends of the block and on either side of a 1 MiB step, where a mapping
  // by pieces would show a gap.
  char* points[] = {block, block + 1, block + (1 << 20) - 1,
                    block + (1 << 20) + 5, block + sizeof block - 1};
  const int32_t base = AddressToScriptInt(block);
  EXPECT_NE(base, 0);
  for (char* p : points) {
    const int32_t n = AddressToScriptInt(p);
    EXPECT_EQ(ScriptIntToAddress(n), p);
    // Scripts add offsets to what pointer() gave them.
    EXPECT_EQ(ScriptIntToAddress(base + static_cast<int32_t>(p - block)), p)
        << (p - block);
  }
  // 0 stands for null in both directions, which is why a real address must not map to 0.
  EXPECT_EQ(AddressToScriptInt(nullptr), 0);
  EXPECT_EQ(ScriptIntToAddress(0), nullptr);
}

}  // namespace
