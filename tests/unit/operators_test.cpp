// Operators on values: arithmetic per type, integer operators, comparisons,
// unary operators, pointer arithmetic, increments, the checks and messages.
#include "values/operators.h"

#include <climits>
#include <cmath>
#include <string>

#include "frontend/token.h"
#include "values_test_support.h"

namespace {

// Puts operators through two kinds of test: a table of scalar cases run once with plain operands
// and once with array elements, and single tests for what a row can't express, such as lvalues,
// arrays, structures and error texts. Operands are built as fixture temporaries or named variables
// and handed to Apply, which returns the result and leaves the call's success in last_ok_ until
// the next Apply. Failures show up in errors() and in context_.state, so a test that goes on after
// one has to reset them. PostIncrement, Compare and Boolean are separate entry points and are
// called directly.
struct Operand {
  uint8_t type;
  // A double holds each byte and 32-bit int exactly, so one field serves the three numeric types.
  double value;
};

// Short builders keep a table row on one line. The double parameter accepts INT_MIN and INT_MAX
// without loss.
constexpr Operand B(double v) { return {kTypeByte, v}; }
constexpr Operand I(double v) { return {kTypeInt, v}; }
constexpr Operand F(double v) { return {kTypeFloat, v}; }

// A row reads as left, operator, right, result. Unary rows write {} for left, and the tests then
// pass a null pointer instead of building a value from it.
struct OperatorCase {
  Operand left;  // unused for unary operators
  uint16_t code;
  Operand right;
  Operand expected;
};

// GoogleTest finds PrintTo through the argument's namespace and uses it to name a failing row. The
// int{} casts matter because a uint8_t would be streamed as a character, and std::dec undoes
// std::hex for the rest of the stream.
void PrintTo(const OperatorCase& c, std::ostream* os) {
  *os << int{c.left.type} << ":" << c.left.value << " op 0x" << std::hex
      << c.code << std::dec << " " << int{c.right.type} << ":" << c.right.value;
}

// Worked rows: bytes 200 + 100 make 300, and 300 - 256 is 44. INT_MIN / -1 would be 2^31, which
// doesn't fit an int and is undefined in plain C++, so the row pins the wrapped INT_MIN. Shift
// counts use their low five bits: 33 acts as 1, -1 as 31 and 32 as 0. -8 >> 1 shifts in a zero
// bit, giving 2147483644 rather than -4. ~2.5 reads the float as 2, and ~2 is -3, stored as a
// float again.
const OperatorCase kCases[] = {
    // Division and remainder truncate toward zero.
    {I(7), kTokDiv, I(2), I(3)},
    {I(-7), kTokDiv, I(2), I(-3)},
    {I(-7), kTokMod, I(2), I(-1)},
    {I(7), kTokMod, I(-2), I(1)},
    {F(7), kTokDiv, I(2), F(3.5)},
    {I(INT_MIN), kTokDiv, I(-1), I(INT_MIN)},
    {I(INT_MIN), kTokMod, I(-1), I(0)},
    {B(200), kTokDiv, B(7), B(28)},
    {B(200), kTokMod, B(7), B(4)},
    // The larger type wins; bytes wrap modulo 256, ints modulo 2^32.
    {B(200), kTokAdd, B(100), B(44)},
    {B(200), kTokAdd, I(100), I(300)},
    {B(10), kTokSub, B(11), B(255)},
    {B(200), kTokMul, B(2), B(144)},
    {I(INT_MAX), kTokAdd, I(1), I(INT_MIN)},
    {I(INT_MIN), kTokSub, I(1), I(INT_MAX)},
    {I(65536), kTokMul, I(65536), I(0)},
    {I(1), kTokAdd, F(0.5), F(1.5)},
    {B(3), kTokMul, F(0.5), F(1.5)},
    {F(-2.5), kTokSub, F(0.5), F(-3)},
    // Integer operators: byte results only for two bytes; logical >>.
    {I(-8), kTokShr, I(1), I(2147483644)},
    {I(1), kTokShl, I(33), I(2)},
    {I(1), kTokShl, I(-1), I(INT_MIN)},
    {I(-1), kTokShr, I(32), I(-1)},
    {B(255), kTokShl, B(1), B(254)},
    {B(0xF0), kTokBitAnd, B(0x3C), B(0x30)},
    {B(0xF0), kTokBitOr, I(0x0F), I(0xFF)},
    {I(6), kTokBitXor, I(3), I(5)},
    {B(1), kTokShl, I(8), I(256)},
    // Comparisons give the int 1 or 0.
    {I(1), kTokLt, I(2), I(1)},
    {I(2), kTokLe, I(2), I(1)},
    {I(2), kTokGt, I(2), I(0)},
    {F(2.5), kTokGt, I(2), I(1)},
    {B(255), kTokEq, I(255), I(1)},
    {I(-1), kTokLt, B(255), I(1)},
    {I(3), kTokNe, F(3.0), I(0)},
    {I(INT_MIN), kTokLt, I(INT_MAX), I(1)},
    {F(-0.5), kTokGe, I(0), I(0)},
    // Unary operators keep the operand's type.
    {{}, kTokBitNot, F(2.5), F(-3)},
    {{}, kTokBitNot, B(0), B(255)},
    {{}, kTokBitNot, I(0), I(-1)},
    {{}, kTokUnaryMinus, B(1), B(255)},
    {{}, kTokUnaryMinus, I(INT_MIN), I(INT_MIN)},
    {{}, kTokUnaryMinus, F(2.5), F(-2.5)},
    {{}, kTokUnaryPlus, B(7), B(7)},
    {{}, kTokUnaryPlus, F(-1.25), F(-1.25)},
    {{}, kTokNot, I(0), I(1)},
    {{}, kTokNot, F(0.25), I(0)},
    {{}, kTokNot, B(3), I(0)},
};

class OperatorTest : public ValuesTest {
 protected:
  // Applies [code]; the result is a fixture temporary.
  Var* Apply(uint16_t code, Var* left, Var* right) {
    // A new temporary per call keeps earlier results intact, so a test can hold several at once
    // and compare them.
    Var* result = Temp();
    // Success is recorded, not asserted, because the tests of failing operators go through here
    // too.
    last_ok_ = ApplyOperator(&context_, code, left, right, result);
    return result;
  }

  // Expects [code] to fail with exactly [message].
  void ExpectError(uint16_t code, Var* left, Var* right,
                   const std::string& message) {
    // The comparison below is for the exact text, so messages from an earlier call must go first.
    errors().clear();
    context_.state = kStateNone;
    Var* result = Apply(code, left, right);
    EXPECT_FALSE(last_ok_) << message;
    EXPECT_EQ(errors(), message);
    // A failed operator must leave the result without storage, so no half-computed value can be
    // picked up.
    EXPECT_EQ(result->data, nullptr);
    // The state is reset again so the test can go on with calls that should succeed. The message
    // text stays, and a test that then checks errors() itself has to clear it.
    context_.state = kStateNone;
  }

  // A named variable holding [value].
  Var* Named(const char* name, Var* value) {
    // Int, Num and Apply give temporaries, which assignments and increments refuse with 1704. A
    // test that needs an lvalue gets one here.
    Var* var = G(name);
    Set(var, value);
    return var;
  }

  // A named copy of the string [text].
  Var* NamedString(const char* name, const char* text) {
    Var* var = G(name);
    // Each call makes storage of its own, even for equal text. The tests that compare arrays by
    // storage depend on that.
    EXPECT_TRUE(CopyString(var, &context_, Lit(text)));
    return var;
  }

  // Describes the latest Apply and no other call; direct calls to ApplyOperator or PostIncrement
  // don't touch it.
  bool last_ok_ = false;
};

class OperatorTableTest : public OperatorTest,
                          public ::testing::WithParamInterface<OperatorCase> {};

// The result is a fresh scalar temporary of the expected type and value.
#define EXPECT_OPERATOR_RESULT(result, expected)          \
  do {                                                    \
    ASSERT_TRUE(last_ok_) << errors();                    \
    EXPECT_EQ(TypeOf(result), (expected).type);           \
    EXPECT_EQ(EffectiveDims(result), 0);                  \
    EXPECT_EQ((result)->flags, 0);                        \
    EXPECT_DOUBLE_EQ(GetFloat(result), (expected).value); \
  } while (0)

TEST_P(OperatorTableTest, ComputesAsSpecified) {
  const OperatorCase& c = GetParam();
  Var* left =
      IsUnaryOperator(c.code) ? nullptr : Num(c.left.type, c.left.value);
  Var* right = Num(c.right.type, c.right.value);
  Var* result = Apply(c.code, left, right);
  // Must directly follow the Apply it judges, since the macro reads last_ok_. Its ASSERT_TRUE
  // leaves the test before a failed result is looked at, and the value is compared as a double
  // whatever the result's type.
  EXPECT_OPERATOR_RESULT(result, c.expected);
}

// The same operands as elements of one-dimensional arrays of their type.
TEST_P(OperatorTableTest, ElementOperandsComputeAlike) {
  const OperatorCase& c = GetParam();
  auto element = [&](const char* name, const Operand& operand) {
    Var* array = G(name);
    // Index 2 rather than 0 makes the operator honour the element's offset: reading the start of
    // the array instead would give a different slot.
    Set(At(array, 2), Num(operand.type, operand.value));
    return At(array, 2);
  };
  // The two operands live in arrays with different names, so a row can mix types, such as a byte
  // on the left and an int on the right.
  Var* left = IsUnaryOperator(c.code) ? nullptr : element("l", c.left);
  Var* right = element("r", c.right);
  Var* result = Apply(c.code, left, right);
  EXPECT_OPERATOR_RESULT(result, c.expected);
  bool truth = false;
  ASSERT_TRUE(Boolean(right, &context_, &truth));
  // Truth is judged on the value before any conversion to int: the float 0.25 is true although it
  // would truncate to 0.
  EXPECT_EQ(truth, c.right.value != 0);
}

// Runs both table tests for each row, so a new row in kCases is checked as plain values and as
// elements without further code.
INSTANTIATE_TEST_SUITE_P(Operators, OperatorTableTest,
                         ::testing::ValuesIn(kCases));

TEST_F(OperatorTest, CompoundAssignmentIntoAnIntElementWraps) {
  Var* a = G("a");
  Set(At(a, 1), Int(INT_MAX));
  Set(At(a, 2), Int(3));
  Var* n = Named("n", Int(1));
  // INT_MAX + 1 wraps to INT_MIN. The next step takes 3 from that, which wraps back down to
  // INT_MAX - 2.
  Apply(kTokAddAssign, At(a, 1), n);
  EXPECT_EQ(GetIntElement(a, 1), INT_MIN);
  Apply(kTokSubAssign, At(a, 1), At(a, 2));
  EXPECT_EQ(GetIntElement(a, 1), INT_MAX - 2);
  // Here the element is the source and the plain variable the destination: 1 - 3 is -2, and
  // element 2 must still hold 3 afterwards.
  Apply(kTokSubAssign, n, At(a, 2));
  EXPECT_EQ(GetInt(n), -2);
  EXPECT_EQ(GetIntElement(a, 2), 3);
  // Slot 0 was never assigned. It exists because higher indices were, and reads as an int 0.
  EXPECT_EQ(TypeOf(At(a, 0)), kTypeInt);
  EXPECT_EQ(GetIntElement(a, 0), 0);  // neighbours untouched
}

// Pins the exact flag word for a selection of codes, so an accidental edit to one entry shows up
// by its code even where no behaviour test would notice. The last three codes are expected to give
// 0.
TEST(OperatorFlags, TableWords) {
  const struct {
    uint16_t code;
    uint16_t flags;
  } words[] = {
      {kTokAssign, 0x0F6},    {kTokMulAssign, 0x004}, {kTokModAssign, 0x304},
      {kTokAddAssign, 0x014}, {kTokSubAssign, 0x014}, {kTokShlAssign, 0x104},
      {kTokShrAssign, 0x104}, {kTokBitOr, 0x301},     {kTokEq, 0x0F1},
      {kTokNe, 0x0F1},        {kTokGe, 0x031},        {kTokShr, 0x101},
      {kTokAdd, 0x031},       {kTokMul, 0x001},       {kTokMod, 0x301},
      {kTokNot, 0x021},       {kTokBitNot, 0x201},    {kTokUnaryMinus, 0x001},
      {kTokIncrement, 0x029}, {kTokDecrement, 0x029}, {kTokLogAnd, 0},
      {kTokQuestion, 0},      {kTokIndexOpen, 0},
  };
  for (const auto& w : words) {
    EXPECT_EQ(OperatorFlags(w.code), w.flags) << std::hex << w.code;
  }
}

// -- Errors and the order of the checks --------------------------------------

TEST_F(OperatorTest, FloatOperandsOfIntegerOperatorsRaise1612) {
  const std::string m = "1612: Operation not valid with floating-point number.";
  // The operand's type decides, not its value: 2.0 is a whole number and is still refused.
  ExpectError(kTokMod, Int(7), Num(kTypeFloat, 2), m);
  ExpectError(kTokMod, Num(kTypeFloat, 7.5), Int(2), m);
  ExpectError(kTokShl, Num(kTypeFloat, 1.5), Int(1), m);
  ExpectError(kTokBitAnd, Int(1), Num(kTypeFloat, 2), m);
  Var* i = Named("i", Int(4));
  ExpectError(kTokShrAssign, i, Num(kTypeFloat, 1), m);
  ExpectError(kTokModAssign, Named("f", Num(kTypeFloat, 7.5)), Int(2), m);
  // Float elements alike.
  Var* floats = G("floats");
  Set(At(floats, 0), Num(kTypeFloat, 2));
  ExpectError(kTokMod, Int(7), At(floats, 0), m);
  ExpectError(kTokBitOr, At(floats, 0), Int(1), m);
  ExpectError(kTokModAssign, i, At(floats, 0), m);
  // Two compound assignments into i have failed by now, and neither may have changed it.
  EXPECT_EQ(GetInt(i), 4);
}

TEST_F(OperatorTest, ZeroDivisorsRaise1702) {
  const std::string m = "1702: Cannot divide by zero.";
  // A named variable, because the compound forms below need an lvalue to get as far as the divisor
  // check.
  Var* x = Named("x", Int(5));
  ExpectError(kTokDiv, x, Int(0), m);
  ExpectError(kTokMod, x, Int(0), m);
  // Floats raise the error too instead of giving infinity, and in the next line the int 1 is
  // divided by a float zero with the same outcome.
  ExpectError(kTokDiv, Num(kTypeFloat, 1), Num(kTypeFloat, 0), m);
  ExpectError(kTokDiv, Int(1), Num(kTypeFloat, 0), m);
  ExpectError(kTokDiv, Num(kTypeByte, 1), Num(kTypeByte, 0), m);
  ExpectError(kTokDivAssign, x, Int(0), m);
  ExpectError(kTokModAssign, x, Int(0), m);
  // The failed /= and %= must not have stored anything.
  EXPECT_EQ(GetInt(x), 5);
}

TEST_F(OperatorTest, UndefinedOperandsRaise1607Or1608) {
  // The variable's name is quoted in message 1607, so the test picks one that is easy to
  // recognise.
  Var* u = G("undefinedVariable");
  ExpectError(kTokNot, nullptr, u,
              "1607: Variable \"undefinedVariable\" is undefined.");
  ExpectError(kTokAdd, u, Int(1),
              "1607: Variable \"undefinedVariable\" is undefined.");
  Var* temp = Temp();
  // A temporary without a type has no name to report, which is why it gets 1608 instead of 1607.
  InitVar(temp, kTypeUnknown, 0);
  ExpectError(kTokMul, Int(1), temp,
              "1608: Function returned no value (void), or variable is "
              "undefined.");
  // = may have an undefined left side, never an undefined right side.
  Var* fresh = G("fresh");
  ExpectError(kTokAssign, fresh, u,
              "1607: Variable \"undefinedVariable\" is undefined.");
  // The failed assignment left the destination usable, and being undefined itself is no obstacle
  // for =.
  Apply(kTokAssign, fresh, Int(3));
  EXPECT_TRUE(last_ok_);
}

TEST_F(OperatorTest, ArraysAndStructuresWhereNotAllowed) {
  const std::string array = "1604: Operation not valid on an array.";
  const std::string structure = "1605: Operation not valid on a structure.";
  Var* s = NamedString("s", "\"abc\"");
  Var* st = G("st");
  // A structure with no members yet is enough, since the type alone triggers the refusal.
  ASSERT_TRUE(SetTypeAndDims(st, &context_, kTypeStruct, 0));
  ExpectError(kTokMul, s, Int(2), array);
  ExpectError(kTokBitNot, nullptr, s, array);
  // An array on the right of += is refused for an int destination. An array on the left is a
  // different matter: += then moves its view.
  ExpectError(kTokAddAssign, Named("n", Int(1)), s, array);
  ExpectError(kTokAdd, st, Int(1), structure);
  ExpectError(kTokNot, nullptr, st, structure);
  ExpectError(kTokLt, st, st, structure);
  // Equality is defined for structures while < just above is not, so the same operands now
  // succeed.
  Apply(kTokEq, st, st);  // == takes structures
  EXPECT_TRUE(last_ok_);
}

TEST_F(OperatorTest, TemporariesAreNoLvalues) {
  const std::string m = "1704: Variable must be an Lvalue.";
  ExpectError(kTokAssign, Int(5), Int(3), m);
  ExpectError(kTokAddAssign, Int(5), Int(3), m);
  ExpectError(kTokIncrement, nullptr, Int(5), m);
  // ExpectError leaves its last message behind, and the text is compared exactly below.
  errors().clear();
  Var* result = Temp();
  EXPECT_FALSE(PostIncrement(&context_, Int(5), 1, result));  // 5++
  EXPECT_EQ(errors(), m);
}

TEST_F(OperatorTest, BinaryOperatorWithoutLeftRaises1705) {
  // A null left operand is how a unary operator is called, so a binary one has to detect it before
  // using the pointer.
  ExpectError(kTokMul, nullptr, Int(2), "1705: Binary Op needs first operand.");
}

TEST_F(OperatorTest, LeftOperandIsCheckedFirst) {
  Var* u = G("u");
  // Both operands are wrong; the left one's message comes.
  ExpectError(kTokMod, u, Num(kTypeFloat, 1),
              "1607: Variable \"u\" is undefined.");
  // The float on the right would raise 1612 by itself; the array on the left has to win.
  Var* s = NamedString("s", "\"x\"");
  ExpectError(kTokMod, s, Num(kTypeFloat, 1),
              "1604: Operation not valid on an array.");
  // Within one operand: defined before addressable before the rest.
  ExpectError(kTokMulAssign, Num(kTypeFloat, 1), s,
              "1704: Variable must be an Lvalue.");
}

// -- Assignment
// ----------------------------------------------------------------

TEST_F(OperatorTest, AssignmentLeavesTheLeftAsTheValue) {
  Var* x = G("x");
  Var* result = Temp();
  ASSERT_TRUE(ApplyOperator(&context_, kTokAssign, x, Int(4), result));
  // After an assignment the caller has to take the value from the left operand, because the result
  // stays empty. That also allows a null result pointer here, as the allocation test passes for
  // +=.
  EXPECT_EQ(result->data, nullptr);  // untouched: the value is x itself
  EXPECT_EQ(GetInt(x), 4);
}

TEST_F(OperatorTest, AssigningALiteralCopiesIt) {
  Var* literal = Lit("\"xy\"");
  Var* a = G("a");
  Apply(kTokAssign, a, literal);
  ASSERT_TRUE(last_ok_);
  // Without the copy, the write below would change the literal itself, and its next use would see
  // the altered text.
  EXPECT_NE(a->data, literal->data);
  SetByteElement(a, 0, 'z');
  EXPECT_EQ(Text(literal), "xy");
  // A non-literal array is shared.
  Var* b = G("b");
  Apply(kTokAssign, b, a);
  // Assigning an array that isn't a literal costs no copy: both variables refer to one buffer, so
  // a write through one shows in the other.
  EXPECT_EQ(b->data, a->data);
}

TEST_F(OperatorTest, CompoundAssignmentKeepsTheDestinationsType) {
  Var* b = Named("b", Num(kTypeByte, 0));
  // 0 + 300 is computed as an int and then stored in a byte: 300 - 256 is 44.
  Apply(kTokAddAssign, b, Int(300));
  EXPECT_EQ(TypeOf(b), kTypeByte);
  EXPECT_EQ(GetInt(b), 44);
  Var* i = Named("i", Int(1));
  // The sum 3.5 is a float, but storing it in an int truncates it to 3. The steps below carry on
  // from there: 3 << 4 is 48, and 48 % 7 is 6.
  Apply(kTokAddAssign, i, Num(kTypeFloat, 2.5));
  EXPECT_EQ(TypeOf(i), kTypeInt);
  EXPECT_EQ(GetInt(i), 3);
  Apply(kTokShlAssign, i, Int(4));
  EXPECT_EQ(GetInt(i), 48);
  Apply(kTokModAssign, i, Int(7));
  EXPECT_EQ(GetInt(i), 6);
  Var* f = Named("f", Num(kTypeFloat, 1));
  Apply(kTokDivAssign, f, Int(4));
  EXPECT_EQ(GetFloat(f), 0.25);
  // An element of an int array keeps its type too.
  Var* a = G("a");
  Set(At(a, 0), Int(10));
  // The product is formed as a float, 15.0, and converted only when stored. Converting 1.5 to an
  // int first would leave 10.
  Apply(kTokMulAssign, At(a, 0), Num(kTypeFloat, 1.5));
  EXPECT_EQ(GetIntElement(a, 0), 15);
}

TEST_F(OperatorTest, CompoundAdditionMovesAnArraysView) {
  Var* s = NamedString("s", "\"hello\"");
  // p shares the buffer of s, so moving p must change its own index and leave the data pointer
  // alone.
  Var* p = Named("p", s);
  Apply(kTokAddAssign, p, Int(2));
  ASSERT_TRUE(last_ok_);
  EXPECT_EQ(p->data, s->data);
  EXPECT_EQ(p->index, 2);
  EXPECT_EQ(GetByteElement(p, 0), 'l');
  Apply(kTokSubAssign, p, Int(1));
  EXPECT_EQ(GetByteElement(p, 0), 'e');
}

// -- Pointer arithmetic ------------------------------------------------------

TEST_F(OperatorTest, PointerArithmeticAndDifference) {
  Var* s = NamedString("s", "\"hello\"");
  Var* u = NamedString("u", "\"other\"");
  Var* p = Named("p", Apply(kTokAdd, s, Int(1)));
  EXPECT_EQ(GetByteElement(p, 0), 'e');
  Var* d = Apply(kTokSub, p, s);
  ASSERT_TRUE(last_ok_);
  EXPECT_EQ(TypeOf(d), kTypeInt);
  EXPECT_EQ(GetInt(d), 1);
  // The difference is signed: start minus a view one further along is -1.
  EXPECT_EQ(GetInt(Apply(kTokSub, s, p)), -1);
  // Both arrays are byte strings, but an offset between separate buffers has no meaning, so the
  // subtraction is an error and not a number.
  ExpectError(kTokSub, p, u,
              "1703: Array differences only allowed for offsets into the "
              "same array.");
  ExpectError(kTokAdd, s, u, "1701: Cannot add arrays.");
  // n + p, and n - p moves by -n like p - n.
  Var* q = Apply(kTokAdd, Int(3), s);
  EXPECT_EQ(GetByteElement(q, 0), 'l');
  // p stands at index 1 and moves by -1, back to 'h'.
  Var* r = Apply(kTokSub, Int(1), p);
  EXPECT_EQ(GetByteElement(r, 0), 'h');
  // A float offset is read as an int.
  EXPECT_EQ(GetByteElement(Apply(kTokAdd, s, Num(kTypeFloat, 4.9)), 0), 'o');
}

TEST_F(OperatorTest, MovingBeforeTheStartGrowsTheArray) {
  Var* s = NamedString("s", "\"ab\"");
  Var* before = Apply(kTokSub, s, Int(2));
  // Forming the view is enough to grow the buffer; no element has been read yet. The text keeps
  // its logical index 0, so element 2 of the new view is 'a'.
  EXPECT_EQ(s->data->minIndex, -2);
  EXPECT_EQ(GetByteElement(before, 2), 'a');
  Var* after = Apply(kTokAdd, s, Int(10));
  // Indices now run from -2 to 10, which makes 13 elements. The added slot at 10 reads as zero.
  EXPECT_EQ(s->data->count, 13u);
  EXPECT_EQ(GetByteElement(after, 0), 0);
}

TEST_F(OperatorTest, PointerArithmeticOnARow) {
  Var* list = G("list");
  // Storing a string in an element makes list two-dimensional, and At(list, 1) then stands for a
  // whole row that can be moved through like a string.
  Set(At(list, 1), NamedString("w", "\"word\""));
  Var* tail = Apply(kTokAdd, At(list, 1), Int(2));
  ASSERT_TRUE(last_ok_);
  EXPECT_EQ(Text(tail), "rd");
}

// -- Comparisons
// ---------------------------------------------------------------

TEST_F(OperatorTest, StringsCompareByStorageUnlessALiteralIsInvolved) {
  Var* s = NamedString("s", "\"abc\"");
  Var* t = Named("t", s);
  Var* u = NamedString("u", "\"abc\"");
  // Same buffer and same offset make two arrays equal. u holds the same text in another buffer and
  // therefore differs, while a literal on either side switches to comparing the text.
  EXPECT_EQ(GetInt(Apply(kTokEq, s, t)), 1);
  EXPECT_EQ(GetInt(Apply(kTokEq, s, u)), 0);
  EXPECT_EQ(GetInt(Apply(kTokEq, s, Lit("\"abc\""))), 1);
  EXPECT_EQ(GetInt(Apply(kTokLt, Lit("\"abb\""), s)), 1);
  // Byte 255 must rank above 'c', which is 99. Read as a signed char it would be -1 and the result
  // would flip.
  EXPECT_EQ(GetInt(Apply(kTokGt, Lit("\"ab\xff\""), s)), 1);  // unsigned
  EXPECT_EQ(GetInt(Apply(kTokLt, Lit("\"ab\""), s)), 1);
  Var* p = Apply(kTokAdd, s, Int(1));
  // Within one buffer the offset decides: 1 is greater than 0.
  EXPECT_GT(Compare(p, s), 0);
  EXPECT_EQ(GetInt(Apply(kTokEq, p, Lit("\"bc\""))), 1);
}

TEST_F(OperatorTest, DifferentStoragesHaveAConsistentOrder) {
  Var* a = NamedString("a", "\"x\"");
  Var* b = NamedString("b", "\"x\"");
  // Which of the two comes first is not fixed, so the checks are just that the order is nonzero,
  // reverses when the operands are swapped and stays the same on a repeat.
  const int ab = Compare(a, b);
  EXPECT_NE(ab, 0);
  EXPECT_EQ(Compare(b, a), -ab);
  EXPECT_EQ(Compare(a, b), ab);
}

TEST_F(OperatorTest, ArraysAgainstZero) {
  Var* s = NamedString("s", "\"abc\"");
  Var* empty = G("empty");
  ASSERT_TRUE(SetTypeAndDims(empty, &context_, kTypeByte, 1));
  // Clearing is what makes an array equal to 0; a string that merely has no characters still
  // counts as non-null.
  ClearArray(empty->data);
  EXPECT_EQ(GetInt(Apply(kTokEq, s, Int(0))), 0);
  EXPECT_EQ(GetInt(Apply(kTokNe, Int(0), s)), 1);
  EXPECT_EQ(GetInt(Apply(kTokEq, empty, Int(0))), 1);
  EXPECT_EQ(GetInt(Apply(kTokEq, Int(0), empty)), 1);
  EXPECT_LT(Compare(Int(0), s), 0);
  EXPECT_GT(Compare(s, Int(0)), 0);
  // Any other scalar: the difference of the dimensions.
  EXPECT_EQ(Compare(s, Int(5)), 1);
  // An int has 0 dimensions and s has 1, so the difference is -1 this way round and 1 the other.
  // The value 5 plays no part.
  EXPECT_EQ(Compare(Int(5), s), -1);
  EXPECT_TRUE(IsNull(empty));
  EXPECT_FALSE(IsNull(s));
  EXPECT_TRUE(IsNull(Num(kTypeFloat, 0.5)));  // reads as int 0
  EXPECT_FALSE(IsNull(Num(kTypeFloat, -1)));
}

TEST_F(OperatorTest, StructuresCompareByMembers) {
  Var* pt = G("pt");
  ASSERT_TRUE(SetTypeAndDims(pt, &context_, kTypeStruct, 0));
  // Passing true to FindMember adds the member when it doesn't exist, which is how these tests
  // build structures.
  Set(FindMember(MemberListOf(pt), "x", true, 0, 0), Int(1));
  Set(FindMember(MemberListOf(pt), "y", true, 0, 0), Int(2));
  Var* copy = Named("copy", pt);
  EXPECT_EQ(GetInt(Apply(kTokEq, pt, copy)), 1);
  // The added member must appear in the copy alone; pt still has two, which the count comparison
  // below relies on.
  Set(FindMember(MemberListOf(copy), "z", true, 0, 0), Int(3));
  EXPECT_EQ(GetInt(Apply(kTokEq, pt, copy)), 0);
  EXPECT_EQ(Compare(pt, copy), -1);  // member counts 2 and 3
  // Same count, a member missing from the second.
  Var* other = G("other");
  ASSERT_TRUE(SetTypeAndDims(other, &context_, kTypeStruct, 0));
  Set(FindMember(MemberListOf(other), "x", true, 0, 0), Int(1));
  Set(FindMember(MemberListOf(other), "w", true, 0, 0), Int(2));
  EXPECT_EQ(Compare(pt, other), 1);
  // Same names, a different value decides.
  Set(FindMember(MemberListOf(other), "y", true, 0, 0), Int(9));
  UndefineVar(FindMember(MemberListOf(other), "w", false, 0, 0));
  EXPECT_EQ(Compare(pt, other), -1);
  // Different types of scalars, and two undefined values.
  EXPECT_EQ(Compare(pt, Int(1)), 1);
  Var* u1 = Temp();
  Var* u2 = Temp();
  InitVar(u1, kTypeUnknown, 0);
  InitVar(u2, kTypeUnknown, 0);
  // Compare takes no context to report an error in, so two undefined values simply compare equal,
  // where the operators would raise 1607 or 1608.
  EXPECT_EQ(Compare(u1, u2), 0);
}

// -- Truth values ------------------------------------------------------------

TEST_F(OperatorTest, BooleanOfEachKind) {
  // Boolean returns whether it could decide and puts the answer in out, so each step checks the
  // two separately.
  bool out = false;
  EXPECT_TRUE(Boolean(Num(kTypeFloat, 0.25), &context_, &out));
  EXPECT_TRUE(out);
  EXPECT_TRUE(Boolean(Num(kTypeByte, 0), &context_, &out));
  EXPECT_FALSE(out);
  Var* s = NamedString("s", "\"\"");
  EXPECT_TRUE(Boolean(s, &context_, &out));
  EXPECT_TRUE(out);  // an empty string still has a buffer
  ClearArray(s->data);
  EXPECT_TRUE(Boolean(s, &context_, &out));
  EXPECT_FALSE(out);
  // ! accepts an array, unlike ~, and follows the same rule: no buffer is false, so the result is
  // 1.
  EXPECT_EQ(GetInt(Apply(kTokNot, nullptr, s)), 1);
  Var* st = G("st");
  ASSERT_TRUE(SetTypeAndDims(st, &context_, kTypeStruct, 0));
  EXPECT_FALSE(Boolean(st, &context_, &out));
  EXPECT_EQ(errors(), "1606: Cannot evaluate Boolean value of a structure.");
  errors().clear();
  // The structure just failed, and the next call must start from a clean state to report its own
  // error.
  context_.state = kStateNone;
  EXPECT_FALSE(Boolean(G("nothing"), &context_, &out));
  EXPECT_EQ(errors(), "1607: Variable \"nothing\" is undefined.");
}

// -- Increments --------------------------------------------------------------

TEST_F(OperatorTest, PostfixGivesTheOldValuePrefixTheNew) {
  Var* i = Named("i", Int(5));
  Var* j = G("j");
  Var* old = Temp();
  // The old value goes to the result before i changes, so old is 5 while i is already 6.
  ASSERT_TRUE(PostIncrement(&context_, i, 1, old));
  Set(j, old);
  EXPECT_EQ(GetInt(j), 5);
  EXPECT_EQ(GetInt(i), 6);
  Var* now = Apply(kTokIncrement, nullptr, i);
  ASSERT_TRUE(last_ok_);
  Set(j, now);
  EXPECT_EQ(GetInt(i), 7);
  EXPECT_EQ(GetInt(j), 7);
  // A prefix result is a value and not a reference to i. Sharing storage would let the decrement
  // below change j as well.
  EXPECT_NE(j->data, i->data);  // a separate copy
  EXPECT_EQ(now->flags, 0);
  Apply(kTokDecrement, nullptr, i);
  EXPECT_EQ(GetInt(i), 6);
}

TEST_F(OperatorTest, IncrementsFollowTheAdditionRules) {
  Var* b = Named("b", Num(kTypeByte, 255));
  Var* old = Temp();
  ASSERT_TRUE(PostIncrement(&context_, b, 1, old));
  // 255 + 1 wraps to 0 in a byte, while the saved result keeps both the old value and the byte
  // type.
  EXPECT_EQ(GetInt(b), 0);
  EXPECT_EQ(TypeOf(old), kTypeByte);
  EXPECT_EQ(GetInt(old), 255);
  Var* f = Named("f", Num(kTypeFloat, 0.5));
  // The third argument is the step, so -1 makes this a postfix decrement: 0.5 becomes -0.5.
  ASSERT_TRUE(PostIncrement(&context_, f, -1, Temp()));
  EXPECT_EQ(GetFloat(f), -0.5);
  Var* s = NamedString("s", "\"abc\"");
  Var* p = Named("p", s);
  Var* before = Temp();
  ASSERT_TRUE(PostIncrement(&context_, p, 1, before));
  EXPECT_EQ(GetByteElement(p, 0), 'b');
  EXPECT_EQ(GetByteElement(before, 0), 'a');  // the old view
  Apply(kTokIncrement, nullptr, p);
  EXPECT_EQ(GetByteElement(p, 0), 'c');
  Var* e = At(s, 0);  // an element is an lvalue
  ASSERT_TRUE(PostIncrement(&context_, e, 1, Temp()));
  // 'a' became 'b' through the element. The earlier increments moved the view p and left the text
  // alone.
  EXPECT_EQ(Text(s), "bbc");
  Var* i = Named("i", Int(INT_MAX));
  ASSERT_TRUE(PostIncrement(&context_, i, 1, Temp()));
  EXPECT_EQ(GetInt(i), INT_MIN);
}

TEST_F(OperatorTest, IncrementOfUndefinedOrStructureFails) {
  Var* u = G("u");
  Var* result = Temp();
  EXPECT_FALSE(PostIncrement(&context_, u, 1, result));
  EXPECT_EQ(errors(), "1607: Variable \"u\" is undefined.");
  Var* st = G("st");
  ASSERT_TRUE(SetTypeAndDims(st, &context_, kTypeStruct, 0));
  ExpectError(kTokIncrement, nullptr, st,
              "1605: Operation not valid on a structure.");
  errors().clear();
  // Postfix must refuse with the same message as the prefix form just checked, although it enters
  // through another function.
  EXPECT_FALSE(PostIncrement(&context_, st, 1, result));
  EXPECT_EQ(errors(), "1605: Operation not valid on a structure.");
}

// -- Temporaries
// ---------------------------------------------------------------

TEST_F(OperatorTest, ResultStorageIsReused) {
  Var* result = Temp();
  ASSERT_TRUE(ApplyOperator(&context_, kTokAdd, Int(1), Int(2), result));
  // Remembers the storage record itself, to show that the next operator refills it instead of
  // taking a new one.
  VarData* first = result->data;
  ASSERT_TRUE(
      ApplyOperator(&context_, kTokMul, Num(kTypeFloat, 1.5), Int(2), result));
  EXPECT_EQ(result->data, first);
  EXPECT_EQ(TypeOf(result), kTypeFloat);
  // Reuse across types has to update the element size too: the record held an int before and now
  // holds a double.
  EXPECT_EQ(result->data->elemsize, 8);
  EXPECT_EQ(GetFloat(result), 3.0);
  // A result someone else shares is not overwritten.
  Var* keep = Temp();
  // Now two variables hold the record. Writing 8 into it would change keep as well, so the
  // operator has to give result a new one.
  ShareVar(keep, result);
  ASSERT_TRUE(ApplyOperator(&context_, kTokSub, Int(9), Int(1), result));
  EXPECT_NE(result->data, keep->data);
  EXPECT_EQ(GetFloat(keep), 3.0);
  EXPECT_EQ(GetInt(result), 8);
}

TEST_F(OperatorTest, SteadyStateCostsNoAllocation) {
  if (values::PoolsPassThrough()) {
    GTEST_SKIP() << "under sanitizers every record is its own allocation";
  }
  Var* i = Named("i", Int(0));
  Var* f = Named("f", Num(kTypeFloat, 1.5));
  Var* s = NamedString("s", "\"abcdef\"");
  Var* literal = Lit("\"xyz\"");
  Var* t = NamedString("t", "\"......\"");
  Var* pt = G("pt");
  ASSERT_TRUE(SetTypeAndDims(pt, &context_, kTypeStruct, 0));
  Set(FindMember(MemberListOf(pt), "x", true, 0, 0), Int(1));
  Set(FindMember(MemberListOf(pt), "name", true, 0, 0), s);
  Var* copy = G("copy");
  auto round = [&] {
    // Without the reset i would climb by 2 each round, and the view s + i would soon pass the end
    // of s and grow it, which allocates. With it, i ends each round at 2.
    SetInt(i, 0);  // the view below stays inside s
    Var r{};
    ApplyOperator(&context_, kTokAdd, i, f, &r);
    ApplyOperator(&context_, kTokMul, i, i, &r);
    ApplyOperator(&context_, kTokLt, i, f, &r);
    // i is 0 here, so f stays at 1.5 through all rounds.
    ApplyOperator(&context_, kTokAddAssign, f, i, nullptr);
    PostIncrement(&context_, i, 1, &r);
    // Takes a record from the pool and gives it back, so the count below also covers variables
    // that are created and released.
    Var* temp = NewVar();
    ApplyOperator(&context_, kTokIncrement, nullptr, i, temp);
    ReleaseVar(temp);
    Var element{};
    ElementOf(&element, s, true, 3);
    ApplyOperator(&context_, kTokBitOr, &element, i, &r);
    ApplyOperator(&context_, kTokAdd, s, i, &r);  // a view
    ClearVar(&element);
    CopyString(t, &context_, literal);
    Assign(copy, &context_, pt);  // deep copy of a structure
    Compare(copy, pt);
    // Returns the storage held by r. Otherwise each round would keep a record and the pool could
    // never settle.
    ClearVar(&r);
  };
  // The first rounds may allocate while pools and buffers reach their working size; counting
  // starts after them.
  for (int k = 0; k < 100; ++k) round();
  const size_t before = values::AllocationCount();
  for (int k = 0; k < 10000; ++k) round();
  EXPECT_EQ(values::AllocationCount(), before);
  // The calls inside round ignore their return values, so an operator that failed early would look
  // cheap. This check catches that.
  EXPECT_EQ(context_.state, kStateNone) << errors();
}

}  // namespace
