// The quick handlers' in-line readers agree with the checks they stand
// for, and string writes into a destination that holds the bytes already
// stay in its storage while those that do not fit grow it.
#include "library/quick_arguments.h"

#include <string>

#include "library/string_text.h"
#include "library_test_support.h"

namespace {

class QuickArgumentsTest : public LibraryTest {};

TEST_F(QuickArgumentsTest, TextReaderAgreesWithTheStringCheck) {
  Var* unmarked = Temp();
  InitVar(unmarked, kTypeByte, 1);
  SetByteElement(unmarked, 0, 'a');
  SetByteElement(unmarked, 1, 0);
  Var* open = Set("open", "\"abc\"");
  // The string's last byte overwritten behind the array's back.
  static_cast<uint8_t*>(open->data->value.buffer)[open->data->count - 1] = 'x';
  Var* rows = G("rows");
  EXPECT_TRUE(Assign(At(rows, 1), &top_, Lit("\"row\"")));
  Var* null = Temp();
  InitVar(null, kTypeByte, 1);
  Var* number = Temp();
  NewIntVar(number, 7);
  Var* text = Set("text", "\"hello\"");
  Var* early = Set("early", "\"ab\\0cd\"");
  const struct {
    const char* name;
    Var* var;
    bool quick;
    const char* text;
  } cases[] = {
      {"string", text, true, "hello"},
      {"view inside", View(text, 2), true, "llo"},
      {"view at its zero byte", View(text, 5), true, ""},
      {"text that ends early", early, true, "ab"},
      {"unmarked bytes", unmarked, false, nullptr},
      {"unterminated", open, false, nullptr},
      {"row element", At(rows, 1), false, nullptr},
      {"null array", null, false, nullptr},
      {"number", number, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsQuickText(c.var), c.quick);
    EXPECT_EQ(IsQuickText(c.var), VekPassesAsItLies(c.var, VekCheckString));
    if (c.quick) {
      EXPECT_EQ(QuickTextOf(c.var), c.text);
      EXPECT_EQ(QuickTextOf(c.var), TextOf(c.var));
    }
  }
}

TEST_F(QuickArgumentsTest, IntReaderTakesIntsAndBytesOnly) {
  Var* i = Temp();
  NewIntVar(i, -5);
  Var* b = Temp();
  InitVar(b, kTypeByte, 0);
  SetByte(b, 200);
  Var* f = Temp();
  InitVar(f, kTypeFloat, 0);
  SetFloat(f, 2.5);
  Var* s = Set("s", "\"7\"");
  Var* undefined = Temp();
  InitVar(undefined, kTypeUnknown, 0);
  int32_t n = 0;
  EXPECT_TRUE(QuickInt(i, &n));
  EXPECT_EQ(n, -5);
  EXPECT_TRUE(QuickInt(b, &n));
  EXPECT_EQ(n, 200);
  // A float passes the numeric check but is left to the general reader.
  EXPECT_TRUE(VekPassesAsItLies(f, VekCheckNumeric));
  EXPECT_FALSE(QuickInt(f, &n));
  EXPECT_FALSE(QuickInt(s, &n));
  EXPECT_FALSE(QuickInt(undefined, &n));
}

TEST_F(QuickArgumentsTest, WritesThatFitStayInTheStorage) {
  Var* d = Set("d", "\"abcdefgh\"");
  const void* buffer = d->data->value.buffer;
  const uint32_t count = d->data->count;
  PutTerminated(d, "xy");
  EXPECT_EQ(d->data->value.buffer, buffer);
  EXPECT_EQ(d->data->count, count);
  EXPECT_EQ(Text(d), "xy");
  EXPECT_EQ(Text(View(d, 3)), "defgh");
  // Appended at the end of the text, up to the last byte: still in place.
  Var* tail = Set("tail", "\"12345\"");
  CopyTerminated(d, 2, tail, 5);
  EXPECT_EQ(d->data->value.buffer, buffer);
  EXPECT_EQ(d->data->count, count);
  EXPECT_EQ(Text(d), "xy12345");
  EXPECT_EQ(static_cast<const uint8_t*>(buffer)[count - 1], 0);
  // One byte more than the array holds: it grows and stays terminated.
  CopyTerminated(d, 7, tail, 2);
  EXPECT_EQ(Text(d), "xy1234512");
  EXPECT_EQ(d->data->count, count + 1);
  EXPECT_EQ(static_cast<uint8_t*>(d->data->value.buffer)[d->data->count - 1],
            0);
}

TEST_F(QuickArgumentsTest, ADestinationItsOwnSourceInPlace) {
  // The text before its zero byte, copied after itself: the bytes past
  // the copy stay.
  Var* g = Set("g", "\"abcdef\"");
  const void* buffer = g->data->value.buffer;
  SetByteElement(g, 2, 0);
  CopyTerminated(g, 2, g, 2);
  EXPECT_EQ(g->data->value.buffer, buffer);
  EXPECT_EQ(Text(g), "abab");
  EXPECT_EQ(Text(View(g, 5)), "f");
}

}  // namespace
