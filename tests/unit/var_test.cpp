// Values and variables: conversion, the defined test, shapes, assignment,
// strings, undefining and the name tables.
#include <cmath>
#include <cstring>
#include <string>

#include "values/environment_object.h"
#include "values/operators.h"
#include "values/variable_name.h"
#include "values_test_support.h"

namespace {

// Builds variables by hand, as globals or temporaries, changes them through assignment, string
// copy, retyping and element or member access, and then checks values, storage, reference counts
// and error texts. Many tests turn on whether two handles point at the same VarData: assignment
// shares arrays but copies structures. An error leaves its mark in context_.state and holds back
// later messages, so a test that expects a second one resets the state first. Variables and tables
// a test creates outside the fixture's own must be released before it ends, because the fixture
// then compares the pool counts with those at the start.
struct ConversionCase {
  uint8_t from;
  double value;
  uint8_t to;
  double expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. The types go
// through int because a uint8_t would be streamed as a character.
void PrintTo(const ConversionCase& c, std::ostream* os) {
  *os << int{c.from} << ":" << c.value << " as " << int{c.to};
}

const ConversionCase kConversions[] = {
    {kTypeByte, 200, kTypeInt, 200},
    {kTypeByte, 255, kTypeFloat, 255},
    {kTypeInt, 300, kTypeByte, 44},
    {kTypeInt, -1, kTypeByte, 255},
    {kTypeInt, -256, kTypeByte, 0},
    {kTypeInt, -7, kTypeFloat, -7},
    {kTypeFloat, -1.9, kTypeByte, 255},
    {kTypeFloat, -1.9, kTypeInt, -1},
    {kTypeFloat, 2.99, kTypeInt, 2},
    {kTypeFloat, 300.7, kTypeByte, 44},
    {kTypeFloat, -0.5, kTypeInt, 0},
    {kTypeFloat, 0.25, kTypeFloat, 0.25},
    {kTypeInt, 2147483647, kTypeFloat, 2147483647.0},
};

// Only the parameter interface is added here, because ValuesTest already derives from
// ::testing::Test and TestWithParam would bring in a second copy of that base.
class ConversionTest : public ValuesTest,
                       public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionTest, ReadAndWriteConvert) {
  const ConversionCase& c = GetParam();
  // Reading the stored type as another.
  Var* source = Num(c.from, c.value);
  double read = 0;
  switch (c.to) {
    case kTypeByte:
      read = GetByte(source);
      break;
    case kTypeInt:
      read = GetInt(source);
      break;
    default:
      read = GetFloat(source);
      break;
  }
  EXPECT_DOUBLE_EQ(read, c.expected);
  // Writing a value given as [from] into a variable of type [to].
  Var* target = Num(c.to, 0);
  // Eight bytes hold the widest scalar, a double. The value is fetched in its own type, so the
  // conversion under test happens only in SetScalar.
  uint8_t bytes[8];
  ASSERT_TRUE(GetScalar(source, c.from, bytes));
  ASSERT_TRUE(SetScalar(target, c.from, bytes));
  // A double represents every byte and 32-bit int exactly, so reading the target back as a float
  // hides no difference.
  EXPECT_DOUBLE_EQ(GetFloat(target), c.expected);
  EXPECT_EQ(TypeOf(target), c.to);
}

INSTANTIATE_TEST_SUITE_P(Values, ConversionTest,
                         ::testing::ValuesIn(kConversions));

TEST_F(ValuesTest, NoConversionForUndefinedOrStructures) {
  Var* undefined = Temp();
  InitVar(undefined, kTypeUnknown, 0);
  Var* structure = Temp();
  InitVar(structure, kTypeStruct, 0);
  // 77 is a marker: a refused read must leave the output as it was.
  int32_t out = 77;
  EXPECT_FALSE(GetScalar(undefined, kTypeInt, &out));
  EXPECT_FALSE(GetScalar(structure, kTypeInt, &out));
  EXPECT_FALSE(SetScalar(structure, kTypeInt, &out));
  EXPECT_EQ(out, 77);
  EXPECT_EQ(TypeOf(structure), kTypeStruct);
}

TEST_F(ValuesTest, ByteVariableAssignedOutOfRangeValues) {
  Var* b = G("b");
  // This first assignment gives b its byte type; the later ones convert to it instead of replacing
  // it.
  ASSERT_TRUE(Assign(b, &context_, Num(kTypeByte, 0)));
  ASSERT_TRUE(Assign(b, &context_, Num(kTypeInt, 300)));
  EXPECT_EQ(TypeOf(b), kTypeByte);
  EXPECT_EQ(GetInt(b), 44);
  ASSERT_TRUE(Assign(b, &context_, Num(kTypeFloat, -1.9)));
  EXPECT_EQ(GetInt(b), 255);
}

TEST_F(ValuesTest, NumberKeepsItsTypeWhenAssignedAnother) {
  Var* x = G("x");
  ASSERT_TRUE(Assign(x, &context_, Num(kTypeInt, 5)));
  ASSERT_TRUE(Assign(x, &context_, Num(kTypeFloat, 2.5)));
  EXPECT_EQ(TypeOf(x), kTypeInt);
  EXPECT_EQ(GetInt(x), 2);
  // An undefined variable has no type to keep, so it takes that of the value, unlike x above.
  Var* fresh = G("fresh");
  ASSERT_TRUE(Assign(fresh, &context_, Num(kTypeFloat, 2.5)));
  EXPECT_EQ(TypeOf(fresh), kTypeFloat);
  EXPECT_EQ(GetFloat(fresh), 2.5);
}

TEST_F(ValuesTest, NewIntVarAndInitVarShapes) {
  Var* n = Temp();
  NewIntVar(n, -12);
  EXPECT_EQ(TypeOf(n), kTypeInt);
  EXPECT_EQ(GetInt(n), -12);
  EXPECT_EQ(n->flags, 0);
  Var* grid = Temp();
  InitVar(grid, kTypeFloat, 2);
  EXPECT_EQ(grid->data->dims, 2);
  ASSERT_EQ(grid->data->count, 1u);
  // The outer buffer of a two-dimensional array holds row slots, each pointing to a VarData of its
  // own with one dimension less. A new array already has its first row.
  VarData* row = static_cast<RowSlot*>(grid->data->value.buffer)[0].row;
  EXPECT_EQ(row->type, kTypeFloat);
  EXPECT_EQ(row->elemsize, 8);
  EXPECT_EQ(row->dims, 1);
  Var* list = Temp();
  InitVar(list, kTypeStruct, 1);
  // Element 0 of a new structure array can be used at once, as its member list already exists.
  EXPECT_NE(MemberListOf(At(list, 0)), nullptr);
}

// -- The defined test and its messages ---------------------------------------

TEST_F(ValuesTest, UndefinedNamedVariableRaises1607) {
  // G creates the variable without a value, so it has a name to report but is not defined.
  Var* count = G("count");
  EXPECT_FALSE(IsDefined(count, &context_));
  EXPECT_EQ(errors(), "1607: Variable \"count\" is undefined.");
  EXPECT_EQ(context_.state, kStateError);
}

TEST_F(ValuesTest, UndefinedTemporaryRaises1608) {
  // A temporary is in no name table, so no name can be found for it and the general message is
  // raised instead.
  Var* temp = Temp();
  InitVar(temp, kTypeUnknown, 0);
  EXPECT_FALSE(IsDefined(temp, &context_));
  EXPECT_EQ(errors(),
            "1608: Function returned no value (void), or variable is "
            "undefined.");
}

TEST_F(ValuesTest, DefinedTestWithoutContextOnlyAnswers) {
  Var* temp = Temp();
  InitVar(temp, kTypeUnknown, 0);
  // With a null context there is nowhere to raise an error, so the caller gets just the answer.
  EXPECT_FALSE(IsDefined(temp, nullptr));
  NewIntVar(temp, 0);
  EXPECT_TRUE(IsDefined(temp, &context_));
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(context_.state, kStateNone);
}

TEST_F(ValuesTest, UndefinedMemberIsNamedWithItsStructure) {
  Var* point = G("point");
  ASSERT_TRUE(SetTypeAndDims(point, &context_, kTypeStruct, 0));
  // Creating the member with an unknown type gives it a place in the structure but no value.
  Var* x = FindMember(MemberListOf(point), "x", true, kTypeUnknown, 0);
  EXPECT_FALSE(IsDefined(x, &context_));
  EXPECT_EQ(errors(), "1607: Variable \"point.x\" is undefined.");
}

TEST_F(ValuesTest, NameTooLongForTheBufferGives1608) {
  std::string name(99, 'v');  // 99 bytes and the zero: fits
  Var* fits = G(name.c_str());
  EXPECT_FALSE(IsDefined(fits, &context_));
  EXPECT_EQ(errors(), "1607: Variable \"" + name + "\" is undefined.");
  errors().clear();
  // Without this reset the earlier error would hold back the second message.
  context_.state = kStateNone;
  // 100 letters and the zero need 101 bytes, one more than the name that still fits, so the
  // message without a name is used.
  std::string longer(100, 'w');
  Var* tooLong = G(longer.c_str());
  EXPECT_FALSE(IsDefined(tooLong, &context_));
  EXPECT_EQ(errors(),
            "1608: Function returned no value (void), or variable is "
            "undefined.");
}

TEST_F(ValuesTest, FirstErrorWins) {
  Var* a = G("a");
  Var* b = G("b");
  EXPECT_FALSE(IsDefined(a, &context_));
  // The second test still answers false, but its message is dropped because the context is already
  // in the error state.
  EXPECT_FALSE(IsDefined(b, &context_));
  EXPECT_EQ(errors(), "1607: Variable \"a\" is undefined.");
}

// -- VariableName ----------------------------------------------------------

bool FrameHookFindsLocal(Var* var, Context*, char* buffer, size_t size) {
  // The hook's parameters have no room for the holder to search, so a static carries it from the
  // set-up call to the later lookups.
  static Var* local = nullptr;
  if (!buffer) {  // set-up call
    local = var;
    return false;
  }
  return NameUnderHolder(var, "local", local, buffer, size);
}

TEST_F(ValuesTest, VariableNameSearchesFramesGlobalsThenEnvironment) {
  EnvironmentObject environment{NewVarTable(nullptr)};
  context_.environment = &environment;
  Var* path = CreateVar(environment.table, "PATH");
  Var* global = G("g");
  Var local{};
  InitVar(&local, kTypeStruct, 0);
  Var* inner = FindMember(MemberListOf(&local), "inner", true, kTypeStruct, 0);
  Var* deep = FindMember(MemberListOf(inner), "deep", true, kTypeUnknown, 0);
  // The set-up call has to come before the first lookup, or the hook would search under a null
  // holder.
  FrameHookFindsLocal(&local, nullptr, nullptr, 0);
  SetFrameVariableNameHook(FrameHookFindsLocal);

  char buffer[100];
  ASSERT_TRUE(VariableName(deep, &context_, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "local.inner.deep");
  ASSERT_TRUE(VariableName(global, &context_, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "g");
  ASSERT_TRUE(VariableName(path, &context_, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "PATH");
  // A candidate that does not fit is passed over.
  char small[8];
  EXPECT_FALSE(VariableName(deep, &context_, small, sizeof small));
  // "PATH" and its zero take exactly 5 bytes, so a size of 5 succeeds and 4 fails.
  ASSERT_TRUE(VariableName(path, &context_, small, 5));
  EXPECT_STREQ(small, "PATH");
  EXPECT_FALSE(VariableName(path, &context_, small, 4));

  // The hook is set without a context and would outlast this test, still holding the address of a
  // local variable that is gone.
  SetFrameVariableNameHook(nullptr);
  // With the hook removed, neither the globals nor the environment leads to this member, so no
  // name is found.
  EXPECT_FALSE(VariableName(deep, &context_, buffer, sizeof buffer));
  ClearVar(&local);
  DestroyVarTable(environment.table);
  // The environment object dies with this function while context_ lives on, so the pointer must
  // not stay behind.
  context_.environment = nullptr;
}

// -- SetTypeAndDims ----------------------------------------------------------

TEST_F(ValuesTest, LowerDimensionOfUntypedStorageRaises1609) {
  Var* a = G("a");
  At(At(a, 1), 2);  // a is now an untyped two-dimensional array
  EXPECT_FALSE(SetTypeAndDims(a, &context_, kTypeInt, 1));
  EXPECT_EQ(errors(), "1609: Cannot set Array to lower dimension.");
}

TEST_F(ValuesTest, AssigningALowerDimensionToUntypedStorageRaises1609) {
  Var* a = G("a");
  At(At(a, 0), 0);
  Var* b = G("b");
  ASSERT_TRUE(SetTypeAndDims(b, &context_, kTypeInt, 1));
  EXPECT_FALSE(Assign(a, &context_, b));
  EXPECT_EQ(errors(), "1609: Cannot set Array to lower dimension.");
  // The refused assignment leaves the shape of the target alone.
  EXPECT_EQ(a->data->dims, 2);
}

TEST_F(ValuesTest, RetypingAnElementOfATypedArrayRaises1610) {
  Var* a = G("a");
  SetIntElement(a, 0, 0);  // not an array yet: nothing happens
  Var* e = At(a, 0);
  // Typing one element of an untyped array gives the whole array that type, which is why TypeOf(a)
  // is int afterwards.
  ASSERT_TRUE(SetTypeAndDims(e, &context_, kTypeInt, 0));
  EXPECT_EQ(TypeOf(a), kTypeInt);
  EXPECT_FALSE(SetTypeAndDims(e, &context_, kTypeFloat, 0));
  EXPECT_EQ(errors(),
            "1610: Cannot change variable type if it is an element of "
            "array.");
}

TEST_F(ValuesTest, SetTypeAndDimsMovesAWholeHandleToNewStorage) {
  Var* a = G("a");
  ASSERT_TRUE(SetTypeAndDims(a, &context_, kTypeInt, 1));
  Var* other = G("other");
  ASSERT_TRUE(Assign(other, &context_, a));
  SetIntElement(a, 0, 5);
  // The storage is shared with other at this point, so a moves to fresh storage instead of
  // changing it in place. Each handle then holds the only reference to its own.
  ASSERT_TRUE(SetTypeAndDims(a, &context_, kTypeFloat, 0));
  EXPECT_EQ(TypeOf(a), kTypeFloat);
  EXPECT_EQ(a->data->refcount, 1u);
  EXPECT_EQ(GetIntElement(other, 0), 5);  // the old storage lives on
  EXPECT_EQ(other->data->refcount, 1u);
}

// -- Assign ------------------------------------------------------------------

TEST_F(ValuesTest, ArraysAreSharedByAssignment) {
  Var* b = IntArray("b", 1);
  Var* a = G("a");
  ASSERT_TRUE(Assign(a, &context_, b));
  EXPECT_EQ(a->data, b->data);
  EXPECT_EQ(b->data->refcount, 2u);
  SetIntElement(a, 0, 7);
  EXPECT_EQ(GetIntElement(b, 0), 7);
  // The exact check works here because a and b are the only handles on the storage.
  ExpectConsistent({a, b}, true);
}

TEST_F(ValuesTest, CopyStringDoesNotShareTheLiteral) {
  Var* literal = Lit("\"xy\"");
  Var* a = G("a");
  // A plain Assign would share the array. CopyString gives a its own bytes, so the write below
  // cannot reach the literal.
  ASSERT_TRUE(CopyString(a, &context_, literal));
  EXPECT_NE(a->data, literal->data);
  EXPECT_TRUE(a->data->isString);
  SetByteElement(a, 0, 'z');
  EXPECT_EQ(Text(literal), "xy");
  EXPECT_EQ(Text(a), "zy");
}

TEST_F(ValuesTest, CopyStringIntoANewVariableMakesATerminatedString) {
  Var* cut = G("cut");
  ASSERT_TRUE(CopyString(cut, &context_, Lit("\"abc\"")));
  // The copy has to supply the terminator itself: two bytes in the source become three in the new
  // variable.
  SetSpan(cut, 0, 1);  // "ab" with no zero byte left
  struct Case {
    Var* source;
    std::vector<int> bytes;
  } cases[] = {
      {Lit("\"hi\""), {'h', 'i', 0}},
      {Lit("\"\""), {0}},
      {cut, {'a', 'b', 0}},
  };
  for (const Case& c : cases) {
    Var* fresh = Temp();
    ASSERT_TRUE(CopyString(fresh, &context_, c.source));
    EXPECT_EQ(StorageBytes(fresh), c.bytes);
    EXPECT_TRUE(fresh->data->isString);
    int32_t min = 0;
    // GetSpan returns the highest index, not the length: "hi" occupies 3 bytes, so 2 is expected,
    // and the empty string gives 0.
    EXPECT_EQ(GetSpan(fresh, &min), static_cast<int32_t>(c.bytes.size()) - 1);
    EXPECT_EQ(min, 0);
  }
}

TEST_F(ValuesTest, CopyStringIntoSharedStorageLeavesTheTail) {
  Var* t = G("t");
  ASSERT_TRUE(CopyString(t, &context_, Lit("\"hello\"")));
  Var* s = G("s");
  ASSERT_TRUE(Assign(s, &context_, t));
  ASSERT_TRUE(CopyString(s, &context_, Lit("\"ab\"")));
  EXPECT_EQ(Text(t), "ab");
  // Only 'a', 'b' and a zero are written over "hello", and the storage is not shortened. Text
  // stops at that zero, while the old "lo" and its terminator remain behind it.
  EXPECT_EQ(StorageBytes(t), (std::vector<int>{'a', 'b', 0, 'l', 'o', 0}));
  EXPECT_EQ(s->data, t->data);
}

TEST_F(ValuesTest, CopyStringOntoItselfAtAnOffset) {
  Var* s = G("s");
  ASSERT_TRUE(CopyString(s, &context_, Lit("\"abcdef\"")));
  Var* tail = Temp();
  // The tail is a view of the same bytes starting at 'c', so source and destination overlap in the
  // copy below.
  ElementOf(tail, s, false, 2);
  tail->isLiteral = 1;  // force the string-copy route on shared storage
  ASSERT_TRUE(CopyString(s, &context_, tail));
  EXPECT_EQ(Text(s), "cdef");
}

TEST_F(ValuesTest, StringWriteKeepsTheTerminator) {
  Var* s = G("s");
  ASSERT_TRUE(CopyString(s, &context_, Lit("\"abc\"")));
  // Index 3 is where the terminator of "abc" sits. Writing there must add a new zero behind it,
  // which takes the count from 4 to 5.
  Var* e = At(s, 3);
  ASSERT_TRUE(Assign(e, &context_, Lit("'d'")));
  EXPECT_EQ(StorageBytes(s), (std::vector<int>{'a', 'b', 'c', 'd', 0}));
  EXPECT_EQ(s->data->count, 5u);
  SetByteElement(s, 6, 'g');  // grows past the end: zeros, then g, then 0
  EXPECT_EQ(StorageBytes(s),
            (std::vector<int>{'a', 'b', 'c', 'd', 0, 0, 'g', 0}));
}

TEST_F(ValuesTest, NumberAssignedAnArrayLeavesTheOldStorageToSharers) {
  Var* x = G("x");
  Set(x, Int(5));
  Var* sharer = Temp();
  ShareVar(sharer, x);
  Var* array = G("array");
  ASSERT_TRUE(SetTypeAndDims(array, &context_, kTypeByte, 1));
  // x switches to the array's storage rather than turning the number's storage into an array, so
  // the sharer still reads 5 and is its only holder.
  ASSERT_TRUE(Assign(x, &context_, array));
  EXPECT_EQ(x->data, array->data);
  EXPECT_EQ(GetInt(sharer), 5);
  EXPECT_EQ(sharer->data->refcount, 1u);
}

TEST_F(ValuesTest, ArrayIntoElementOfUntypedArrayMakesItTwoDimensional) {
  Var* b = IntArray("b", 10);
  Var* a = G("a");
  At(a, 3);  // untyped one-dimensional, 4 elements
  // Because a has no type yet, it can gain a dimension and take the int type from b. Its row slot
  // then refers to b's own storage, which the write of 99 shows.
  ASSERT_TRUE(Assign(At(a, 1), &context_, b));
  EXPECT_EQ(a->data->dims, 2);
  EXPECT_EQ(TypeOf(a), kTypeInt);
  Var* row = At(a, 1);
  EXPECT_EQ(Resolve(row).data, b->data);
  SetIntElement(row, 0, 99);
  EXPECT_EQ(GetIntElement(b, 0), 99);
  // Exact counting is off because the element temporaries made by At hold references that the
  // listed roots do not account for.
  ExpectConsistent({a, b}, false);
}

TEST_F(ValuesTest, ArrayIntoElementOfTypedIntArrayRaises1610) {
  Var* b = G("b");
  ASSERT_TRUE(SetTypeAndDims(b, &context_, kTypeInt, 1));
  Var* a = G("a");
  ASSERT_TRUE(SetTypeAndDims(a, &context_, kTypeInt, 1));
  // Unlike the untyped case above, a typed one-dimensional array has its element type fixed, so an
  // element cannot become a row.
  EXPECT_FALSE(Assign(At(a, 1), &context_, b));
  EXPECT_EQ(errors(),
            "1610: Cannot change variable type if it is an element of "
            "array.");
  EXPECT_EQ(a->data->dims, 1);
}

TEST_F(ValuesTest, UntypedArrayIntoItsOwnElementIsRefused) {
  Var* a = G("a");
  At(a, 2);
  // Success here would make the array a row of itself.
  EXPECT_FALSE(Assign(At(a, 0), &context_, a));
  EXPECT_EQ(errors(),
            "1611: An element of an array has a different dimension than its "
            "first element.");
}

TEST_F(ValuesTest, NullRowEmptiesTheRowInPlace) {
  Var* s = G("s");
  ASSERT_TRUE(CopyString(s, &context_, Lit("\"abc\"")));
  Var* list = G("list");
  ASSERT_TRUE(Assign(At(list, 0), &context_, s));
  ASSERT_TRUE(Assign(At(list, 1), &context_, Lit("\"zz\"")));
  Var* zero = Temp();
  NewIntVar(zero, 0);
  // Assigned to a row, the number 0 acts as a null pointer: the buffer is dropped but the row's
  // VarData stays in place, so s, which shares it, becomes empty too.
  ASSERT_TRUE(Assign(At(list, 0), &context_, zero));
  EXPECT_EQ(Resolve(At(list, 0)).data, s->data);  // still the same row
  EXPECT_EQ(s->data->value.buffer, nullptr);
  EXPECT_EQ(s->data->count, 0u);
  EXPECT_EQ(Text(At(list, 1)), "zz");
}

TEST_F(ValuesTest, StructureAssignmentCopiesDeeply) {
  Var* pt = G("pt");
  ASSERT_TRUE(SetTypeAndDims(pt, &context_, kTypeStruct, 0));
  MemberList* members = MemberListOf(pt);
  Set(FindMember(members, "x", true, 0, 0), Int(1));
  Var* y = FindMember(members, "y", true, 0, 0);
  ASSERT_TRUE(CopyString(y, &context_, Lit("\"why\"")));
  FindMember(members, "undefinedOne", true, 0, 0);
  Var* q = G("q");
  ASSERT_TRUE(Assign(q, &context_, pt));
  MemberList* copy = MemberListOf(q);
  ASSERT_NE(copy, members);
  // The member without a value is skipped by the copy, so two of the three arrive.
  EXPECT_EQ(DefinedMemberCount(copy), 2u);
  EXPECT_EQ(FindMember(copy, "undefinedOne", false, 0, 0), nullptr);
  Var* qx = FindMember(copy, "X", false, 0, 0);  // any letter case
  ASSERT_NE(qx, nullptr);
  SetInt(qx, 50);
  EXPECT_EQ(GetInt(FindMember(members, "x", false, 0, 0)), 1);
  // Arrays inside are shared, not copied.
  EXPECT_EQ(FindMember(copy, "y", false, 0, 0)->data, y->data);
  const char* name = nullptr;
  // Passing null starts at the first member, so this checks that the copy keeps the order and
  // spelling of the names.
  NextMember(copy, nullptr, &name);
  EXPECT_STREQ(name, "x");
}

TEST_F(ValuesTest, RecursiveStructureAssignRaises1510) {
  Var* foo = G("foo");
  ASSERT_TRUE(SetTypeAndDims(foo, &context_, kTypeStruct, 0));
  Set(FindMember(MemberListOf(foo), "a", true, 0, 0), Int(3));
  Var* x = FindMember(MemberListOf(foo), "x", true, 0, 0);
  // x is itself part of foo, so a deep copy would keep meeting its own target. The copy is
  // refused, but only after x has been turned into a structure.
  EXPECT_FALSE(Assign(x, &context_, foo));
  EXPECT_EQ(errors(), "1510: Recursive structure assign (e.g. foo.x = foo)");
  EXPECT_EQ(TypeOf(x), kTypeStruct);  // left an empty structure
  EXPECT_EQ(MemberListOf(x)->first, nullptr);
  // Deeper down as well: foo.x.b = foo.
  context_.state = kStateNone;
  errors().clear();
  Var* b = FindMember(MemberListOf(x), "b", true, 0, 0);
  EXPECT_FALSE(Assign(b, &context_, foo));
  EXPECT_EQ(errors(), "1510: Recursive structure assign (e.g. foo.x = foo)");
}

TEST_F(ValuesTest, StructureAssignedFromItsOwnMember) {
  Var* foo = G("foo");
  ASSERT_TRUE(SetTypeAndDims(foo, &context_, kTypeStruct, 0));
  Var* inner = FindMember(MemberListOf(foo), "inner", true, kTypeStruct, 0);
  Set(FindMember(MemberListOf(inner), "v", true, 0, 0), Int(8));
  // The source lives inside the target, so its members must be copied before the old members of
  // foo are freed. The 8 read below shows that they were.
  ASSERT_TRUE(Assign(foo, &context_, inner));  // foo = foo.inner
  Var* copied = FindMember(MemberListOf(foo), "v", false, 0, 0);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(GetInt(copied), 8);
  EXPECT_EQ(FindMember(MemberListOf(foo), "inner", false, 0, 0), nullptr);
}

TEST_F(ValuesTest, MarkStringReachesOwnersAndRows) {
  Var* s = G("s");
  ASSERT_TRUE(SetTypeAndDims(s, &context_, kTypeByte, 1));
  SetByteElement(s, 0, 'q');  // no terminator yet
  Var* list = G("list");
  // Row 0 of the list now shares the storage of s, which makes the list an owner that the flag has
  // to reach.
  ASSERT_TRUE(Assign(At(list, 0), &context_, s));
  At(At(list, 2), 0);
  VarData* other = Resolve(At(list, 2)).data;
  SetByteElement(At(list, 2), 0, 'r');
  // The flag travels from s up to the list that owns it and down to the list's other rows. Each
  // flagged byte array without a final zero gains one, so {'q'} becomes {'q', 0}.
  MarkString(s->data);
  EXPECT_TRUE(s->data->isString);
  EXPECT_TRUE(list->data->isString);
  EXPECT_TRUE(other->isString);
  EXPECT_EQ(StorageBytes(s), (std::vector<int>{'q', 0}));
  EXPECT_EQ(StorageBytes(At(list, 2)), (std::vector<int>{'r', 0}));
  // New rows of a flagged array inherit the flag.
  EXPECT_TRUE(Resolve(At(list, 5)).data->isString);
}

TEST_F(ValuesTest, MarkStringOnlyTouchesByteArrays) {
  Var* ints = G("ints");
  ASSERT_TRUE(SetTypeAndDims(ints, &context_, kTypeInt, 1));
  MarkString(ints->data);
  EXPECT_FALSE(ints->data->isString);
  Var* scalar = Temp();
  NewIntVar(scalar, 1);
  // A scalar is not a string either, so the flag stays off here as well.
  MarkString(scalar->data);
  EXPECT_FALSE(scalar->data->isString);
}

TEST_F(ValuesTest, UndefineVar) {
  Var* st = G("st");
  ASSERT_TRUE(SetTypeAndDims(st, &context_, kTypeStruct, 0));
  FindMember(MemberListOf(st), "m", true, kTypeInt, 0);
  Var* sharer = Temp();
  ShareVar(sharer, st);
  // The sharer keeps the VarData but finds its member list empty, so undefining a structure is
  // felt through every handle on it.
  UndefineVar(st);
  EXPECT_FALSE(IsDefinedQuiet(st));
  EXPECT_EQ(MemberListOf(sharer)->first, nullptr);  // members freed first
  EXPECT_EQ(sharer->data->refcount, 1u);
  Var* array = G("array");
  ASSERT_TRUE(SetTypeAndDims(array, &context_, kTypeInt, 1));
  SetIntElement(array, 2, 4);
  Var* e = At(array, 2);
  UndefineVar(e);  // an element keeps its storage
  EXPECT_EQ(GetIntElement(array, 2), 4);
  // Undefining the whole array drops only this handle's reference. The element handle e still
  // holds the storage, so its 4 can be read afterwards.
  UndefineVar(array);
  EXPECT_FALSE(IsDefinedQuiet(array));
  EXPECT_EQ(GetInt(e), 4);
}

TEST_F(ValuesTest, ReleasingTheLastHandleFreesTheTree) {
  // These handles come from NewVar rather than the fixture's temporaries, so the test itself
  // decides when the last reference goes.
  Var* list = NewVar();
  InitVar(list, kTypeUnknown, 0);
  Var* s = NewVar();
  ASSERT_TRUE(CopyString(s, &context_, Lit("\"row\"")));
  Var element{};
  ElementOf(&element, list, true, 4);
  ASSERT_TRUE(Assign(&element, &context_, s));
  // An element handle holds a reference to the array's storage. It must be cleared before the
  // count of 1 below can be right.
  ClearVar(&element);
  // From here on the row in the list is the only holder of the string, so releasing the list has
  // to free it too.
  ReleaseVar(s);
  EXPECT_EQ(list->data->refcount, 1u);
  ReleaseVar(list);
  // The fixture's leak check sees whether rows and owners went too.
}

// -- Tables ------------------------------------------------------------------

TEST_F(ValuesTest, LookupIgnoresLetterCase) {
  Var* count = G("Count");
  EXPECT_EQ(FindVar(context_.globals, "COUNT"), count);
  EXPECT_EQ(FindVar(context_.globals, "count"), count);
  // Only the first 5 characters count, so the trailing x is ignored.
  EXPECT_EQ(FindVarN(context_.globals, "cOuNtx", 5), count);
  EXPECT_EQ(FindVar(context_.globals, "coun"), nullptr);
  EXPECT_STREQ(NameOfVar(context_.globals, count), "Count");
}

TEST_F(ValuesTest, CreateAppendsEvenWhenTheNameExists) {
  Var* first = CreateVar(context_.globals, "dup");
  // CreateVar does not look for an existing name. Lookup finds the first entry, so a caller that
  // wants no duplicate has to search first, as G does.
  Var* second = CreateVar(context_.globals, "DUP");
  EXPECT_NE(first, second);
  EXPECT_EQ(FindVar(context_.globals, "dup"), first);
  EXPECT_EQ(second->flags, 1);
  EXPECT_FALSE(IsDefinedQuiet(second));
  EXPECT_EQ(NameOfVar(context_.globals, second), std::string("DUP"));
}

TEST_F(ValuesTest, ParentsAreSearchedAfterTheTable) {
  VarTable* child = NewVarTable(context_.globals);
  Var* outer = G("shared");
  Var* only = G("outerOnly");
  Var* inner = CreateVar(child, "shared");
  EXPECT_EQ(FindVar(child, "shared"), inner);
  EXPECT_EQ(FindVar(child, "outeronly"), only);
  EXPECT_EQ(FindVar(context_.globals, "shared"), outer);
  // FindVar goes on to the parent but NameOfVar does not, so a variable the child can find may
  // still have no name there.
  EXPECT_EQ(NameOfVar(child, only), nullptr);  // this table only
  // Destroying the child leaves its parent alone; the fixture still checks and destroys the
  // globals.
  DestroyVarTable(child);
}

TEST_F(ValuesTest, AliasesAreNotFreedWithTheirTable) {
  Var* target = G("target");
  Set(target, Int(4));
  VarTable* aliases = NewVarTable(nullptr);
  EXPECT_EQ(AddAlias(aliases, "nick", target), target);
  EXPECT_EQ(FindVar(aliases, "NICK"), target);
  // The alias table frees its entry but not the variable, which still belongs to the globals.
  DestroyVarTable(aliases);
  EXPECT_EQ(GetInt(target), 4);
}

TEST_F(ValuesTest, TableForNameSendsUpperCaseNamesToTheEnvironment) {
  EnvironmentObject environment{NewVarTable(nullptr)};
  context_.environment = &environment;
  // A name without lower-case letters goes to the environment, and digits and underscores do not
  // change that. One lower-case letter, as in "Count", is enough to choose the globals.
  EXPECT_EQ(TableForName(&context_, "COUNT"), environment.table);
  EXPECT_EQ(TableForName(&context_, "PATH_2"), environment.table);
  EXPECT_EQ(TableForName(&context_, "Count"), context_.globals);
  EXPECT_EQ(TableForName(&context_, "count"), context_.globals);
  Var* made = CreateVarForName(&context_, "HOME");
  EXPECT_EQ(FindVar(environment.table, "home"), made);
  EXPECT_EQ(FindVarForName(&context_, "HOME"), made);
  // Spelling picks the table before the search, so "home" looks only in the globals, where nothing
  // has that name yet, although matching inside a table ignores case.
  EXPECT_EQ(FindVarForName(&context_, "home"), nullptr);  // globals
  Var* global = CreateVarForName(&context_, "home");
  EXPECT_EQ(FindVar(context_.globals, "HOME"), global);
  DestroyVarTable(environment.table);
  context_.environment = nullptr;
}

TEST_F(ValuesTest, LongNamesAreCopied) {
  std::string name(300, 'n');
  Var* v = G(name.c_str());
  name[0] = 'x';  // the table keeps its own copy
  EXPECT_EQ(FindVar(context_.globals, std::string(300, 'N').c_str()), v);
}

}  // namespace

namespace {

// Deeply nested structures are freed without a recursion as deep as they
// are.
TEST_F(ValuesTest, ReleasingADeepStructureChainDoesNotRecurse) {
  Var chain{};
  InitVar(&chain, kTypeStruct, 0);
  Var* cur = &chain;
  // At this depth, one call frame per level could exhaust a machine stack of usual size.
  for (int i = 0; i < 300000; ++i) {
    cur = FindMember(MemberListOf(cur), "next", true, kTypeStruct, 0);
  }
  // The chain starts in a local Var that the fixture does not know, so it has to be cleared before
  // the leak check.
  ClearVar(&chain);
}

}  // namespace

namespace {

// A chain of [depth] structures linked through member "next"; the last
// has a member "v" holding [depth].
void BuildChain(ValuesTest* t, Var* root, int depth) {
  InitVar(root, kTypeStruct, 0);
  Var* cur = root;
  // There are depth links below the root: with a depth of 2 the value sits at root.next.next.v,
  // and with 0 in the root itself.
  for (int i = 0; i < depth; ++i) {
    cur = FindMember(MemberListOf(cur), "next", true, kTypeStruct, 0);
  }
  Var* v = FindMember(MemberListOf(cur), "v", true, kTypeInt, 0);
  SetInt(v, depth);
  (void)t;
}

TEST_F(ValuesTest, DeepStructuresCopyAndCompare) {
  Var chain{};
  // 5000 levels must still copy without the stack error that far deeper chains raise.
  BuildChain(this, &chain, 5000);
  Var copy{};
  ASSERT_TRUE(Assign(&copy, &context_, &chain));
  EXPECT_EQ(Compare(&copy, &chain), 0);
  Var* cur = &copy;
  for (int i = 0; i < 5000; ++i) {
    // The lookup does not create members, so a link lost in the copy shows up as null instead of
    // being filled in.
    cur = FindMember(MemberListOf(cur), "next", false, 0, 0);
    ASSERT_NE(cur, nullptr);
  }
  EXPECT_EQ(GetInt(FindMember(MemberListOf(cur), "v", false, 0, 0)), 5000);
  // Changing only the deepest value checks that Compare goes all the way down, and that the copy
  // has a member of its own there.
  SetInt(FindMember(MemberListOf(cur), "v", false, 0, 0), 1);
  EXPECT_NE(Compare(&copy, &chain), 0);
  ClearVar(&copy);
  ClearVar(&chain);
}

}  // namespace
