// The core library: constants, type and dimension queries, conversions,
// spans, structure members by name, and the byte-order switch.
#include <cmath>
#include <string>

#include "library_test_support.h"

namespace {

// Calls core library functions by name on a live context and checks the value they answer, the
// messages they raise and the state they leave. Arguments come from G (a global that may be
// undefined), Set (a global given a value) or Lit (a literal without a name), so a message can
// name the variable for the first two but not for a literal. An error stays in the context, so a
// test that goes on after one sets the state back to kStateNone and clears the text.
class CoreLibraryTest : public LibraryTest {};

TEST_F(CoreLibraryTest, ConstantsAreDefinesInTableOrder) {
  const struct {
    const char* name;
    const char* text;
  } constants[] = {
      {"UWORD8", "-1"},
      {"SWORD8", "-2"},
      {"UWORD16", "-3"},
      {"SWORD16", "-4"},
      {"UWORD24", "-5"},
      {"SWORD24", "-6"},
      {"UWORD32", "-7"},
      {"SWORD32", "-8"},
      {"FLOAT32", "-9"},
      {"FLOAT64", "-10"},
      {"FLOAT80", "-11"},
      {"VEK_UNKNOWN", "0"},
      {"VEK_STRUCT", "1"},
      {"VEK_BYTE", "2"},
      {"VEK_INT", "3"},
      {"VEK_FLOAT", "4"},
      {"BIG_ENDIAN", "0"},
      {"FATTR_RDONLY", "1"},
      {"FATTR_HIDDEN", "2"},
      {"FATTR_SYSTEM", "4"},
      {"FATTR_SUBDIR", "16"},
      {"FATTR_ARCHIVE", "32"},
      {"FATTR_NORMAL", "0"},
      {"VERSION_MAJOR", "2"},
      {"VERSION_MINOR", "11"},
      {"VERSION_STRING", "\"GA\""},
      {"INTERP_FILE", "1"},
      {"INTERP_TEXT", "2"},
      {"INTERP_LOAD", "8"},
      {"INTERP_NOINHERIT_LOCAL", "4"},
      {"INTERP_NOINHERIT_GLOBAL", "32"},
      {"P_WAIT", "0"},
      {"P_NOWAIT", "1"},
      {"P_OVERLAY", "2"},
  };
  for (const auto& c : constants) {
    // A define holds source text, so numbers are compared as strings and VERSION_STRING keeps its
    // quotes.
    const char* text = LookupDefine(top_.defines, c.name);
    ASSERT_NE(text, nullptr) << c.name;
    EXPECT_STREQ(text, c.text) << c.name;
  }
  // Made in table order: the list is newest first, so the last constant of
  // the table heads the core's definitions.
  std::string order;
  for (Definition* d = top_.defines->head; d; d = d->next) {
    // Putting each name in front while walking from newest to oldest turns the list back into the
    // order of creation.
    order = std::string(d->name) + " " + order;
  }
  std::string expected;
  for (const auto& c : constants) expected += std::string(c.name) + " ";
  // A search for the whole run, not equality, lets other definitions stand before or after the
  // core's.
  EXPECT_NE(order.find(expected), std::string::npos) << order;
}

TEST_F(CoreLibraryTest, InitCreatesTheByteOrderSwitch) {
  // The global is there before any script has set it, and its 0 selects low byte first.
  Var* mode = FindVar(top_.globals, "_BigEndianMode");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(TypeOf(mode), kTypeInt);
  EXPECT_EQ(GetInt(mode), 0);
}

TEST_F(CoreLibraryTest, TypeAndDimensionQueries) {
  // A string is a byte array of one dimension while 'a' is a single byte of none, so both give
  // type 2 and differ in dimension.
  const struct {
    const char* value;  // null: a never-assigned variable
    int type, dimension, defined;
  } cases[] = {
      {nullptr, 0, 0, 0},   {"5", 3, 0, 1},      {"2.5", 4, 0, 1},
      {"\"abc\"", 2, 1, 1}, {"{1, 2}", 3, 1, 1}, {"'a'", 2, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "undefined");
    // Each row gets its own global, so a type left by an earlier row cannot affect the next.
    const std::string name = "v" + std::to_string(&c - cases);
    Var* v = c.value ? Set(name.c_str(), c.value) : G("never");
    EXPECT_EQ(CallInt("DataType", {v}), c.type);
    EXPECT_EQ(CallInt("DataDimension", {v}), c.dimension);
    EXPECT_EQ(CallInt("defined", {v}), c.defined);
  }
  EXPECT_EQ(errors(), "") << "an undefined argument raises nothing";
  EXPECT_EQ(top_.state, kStateNone);
}

TEST_F(CoreLibraryTest, UndefineForgetsTheValue) {
  Var* v = Set("v", "\"abc\"");
  EXPECT_EQ(Call("undefine", {v}).value, nullptr);
  EXPECT_EQ(CallInt("defined", {v}), 0);
}

TEST_F(CoreLibraryTest, Conversions) {
  // A byte keeps the low eight bits: 300 - 256 is 44, and -1 is 255. Fractions are cut toward
  // zero, so 65.7 gives 65 and -2.9 gives -2.
  const struct {
    const char* function;
    const char* value;
    int type;
    double result;
  } cases[] = {
      {"byte", "300", kTypeByte, 44},    {"byte", "-1", kTypeByte, 255},
      {"byte", "65.7", kTypeByte, 65},   {"integer", "2.9", kTypeInt, 2},
      {"integer", "-2.9", kTypeInt, -2}, {"integer", "'A'", kTypeInt, 65},
      {"float", "3", kTypeFloat, 3.0},   {"float", "-7", kTypeFloat, -7.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.function) + "(" + c.value + ")");
    CallResult r = Call(c.function, {Lit(c.value)});
    ASSERT_NE(r.value, nullptr);
    EXPECT_EQ(r.mode, kReturnOwned);
    EXPECT_EQ(TypeOf(r.value), c.type);
    EXPECT_EQ(EffectiveDims(r.value), 0);
    // GetFloat reads byte and integer values too, so one column of doubles serves all three result
    // types.
    EXPECT_EQ(GetFloat(r.value), c.result);
  }
  // The digits in a string are not parsed: a string is an array, and that is refused.
  EXPECT_EQ(Call("integer", {Set("s", "\"12\"")}).value, nullptr);
  EXPECT_EQ(errors(),
            "5002: Error with parameter 1 (s) in function \"integer\": "
            "Must not be an array.|");
}

TEST_F(CoreLibraryTest, GetArraySpanOnArraysAndViews) {
  Var* a = G("a");
  // Assigning to index 3 of an undefined global makes an array with the valid indices 0 to 3.
  ASSERT_TRUE(Assign(At(a, 3), &top_, Lit("1")));
  Var* lo = Set("lo", "7");
  EXPECT_EQ(CallInt("GetArraySpan", {a}), 3);
  EXPECT_EQ(CallInt("GetArraySpan", {a, lo}), 3);
  EXPECT_EQ(GetInt(lo), 0);

  // Index 0 of the view is index 2 of the array, so the array's 0 to 3 are the view's -2 to 1.
  Var* b = View(a, 2);
  Var* undefinedLo = G("lo2");
  EXPECT_EQ(CallInt("GetArraySpan", {b, undefinedLo}), 1);
  EXPECT_EQ(TypeOf(undefinedLo), kTypeInt) << "an undefined min becomes int";
  EXPECT_EQ(GetInt(undefinedLo), -2);

  Var* floatLo = Set("lo3", "1.5");
  EXPECT_EQ(CallInt("GetArraySpan", {b, floatLo}), 1);
  EXPECT_EQ(TypeOf(floatLo), kTypeFloat) << "a numeric min keeps its type";
  EXPECT_EQ(GetFloat(floatLo), -2.0);

  // Unlike the float above, a string cannot take the number in place, so the variable turns into a
  // plain integer.
  Var* stringLo = Set("lo4", "\"xy\"");
  EXPECT_EQ(CallInt("GetArraySpan", {b, stringLo}), 1);
  EXPECT_EQ(TypeOf(stringLo), kTypeInt);
  EXPECT_EQ(EffectiveDims(stringLo), 0);
  EXPECT_EQ(GetInt(stringLo), -2);
  EXPECT_EQ(errors(), "");
}

TEST_F(CoreLibraryTest, GetArraySpanOfAnEmptyArrayIsMinusOne) {
  Var* a = G("a");
  InitVar(a, kTypeInt, 1);
  // The variable remains an array but has no elements. The answer -1 sets it apart from an array
  // of one element, whose highest index is 0.
  ClearArray(a->data);
  EXPECT_EQ(CallInt("GetArraySpan", {a}), -1);
}

TEST_F(CoreLibraryTest, GetArraySpanNeedsAnArray) {
  EXPECT_EQ(Call("GetArraySpan", {Set("n", "5")}).value, nullptr);
  EXPECT_EQ(errors(),
            "5002: Error with parameter 1 (n) in function \"GetArraySpan\": "
            "Must be an array.|");
}

TEST_F(CoreLibraryTest, SetArraySpanSetsTheValidIndices) {
  Var* a = Set("a", "{1, 2, 3, 4, 5, 6}");
  // Widening the span to -1 does not shift the elements: index 5 still holds 6, and the new index
  // -1 reads as 0.
  EXPECT_EQ(Call("SetArraySpan", {a, Lit("-1"), Lit("5")}).value, nullptr);
  int32_t min = 0;
  EXPECT_EQ(GetSpan(a, &min), 5);
  EXPECT_EQ(min, -1);
  EXPECT_EQ(GetIntElement(a, -1), 0);
  EXPECT_EQ(GetIntElement(a, 5), 6);

  Call("SetArraySpan", {a, Lit("2")});
  EXPECT_EQ(GetSpan(a, &min), 2);
  EXPECT_EQ(min, 0) << "two arguments mean min 0";
  EXPECT_EQ(GetIntElement(a, 2), 3);

  // The array's 0 to 2 are -1 to 1 in this view. The maximum 0.9 is cut to 0, so the view loses
  // its last element.
  Var* b = View(a, 1);
  Call("SetArraySpan", {b, Lit("-1"), Lit("0.9")});
  EXPECT_EQ(GetSpan(b, &min), 0);
  EXPECT_EQ(min, -1);
  EXPECT_EQ(errors(), "");
}

TEST_F(CoreLibraryTest, SetArraySpanErrors) {
  // With both bounds wrong, as in 1 and -1, the maximum is reported. Parameter 2 is the minimum
  // when three arguments are given and the maximum when there are two, so the two string rows
  // share one message.
  const struct {
    const char* min;  // null: two arguments
    const char* max;
    const char* text;
  } cases[] = {
      {nullptr, "-1", "5100: Array span Maximum index must be 0 or positive.|"},
      {"1", "5", "5101: Array span Minimum index must be 0 or negative.|"},
      {"1", "-1", "5100: Array span Maximum index must be 0 or positive.|"},
      {"\"x\"", "5",
       "5002: Error with parameter 2 in function \"SetArraySpan\": Must not "
       "be an array.|"},
      {nullptr, "\"x\"",
       "5002: Error with parameter 2 in function \"SetArraySpan\": Must not "
       "be an array.|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    top_.state = kStateNone;
    errors().clear();
    // Assigned again for each row, so the check below starts from a known span of 0 to 2.
    Var* a = Set("a", "{1, 2, 3}");
    if (c.min) {
      Call("SetArraySpan", {a, Lit(c.min), Lit(c.max)});
    } else {
      Call("SetArraySpan", {a, Lit(c.max)});
    }
    EXPECT_EQ(errors(), c.text);
    EXPECT_EQ(top_.state, kStateError);
    int32_t min = 0;
    EXPECT_EQ(GetSpan(a, &min), 2) << "the array is left alone";
  }
}

TEST_F(CoreLibraryTest, StructureMemberMakesAStructureAndIsAssignable) {
  Var* s = G("s");
  CallResult r = Call("StructureMember", {s, Lit("\"name\"")});
  ASSERT_NE(r.value, nullptr);
  // Borrowed, because the result is the member inside s itself. That is what lets a script assign
  // to it.
  EXPECT_EQ(r.mode, kReturnBorrowed);
  EXPECT_EQ(TypeOf(s), kTypeStruct);
  // The lookup is made with false, so it does not create the member: the call above must have done
  // so.
  EXPECT_EQ(r.value, FindMember(MemberListOf(s), "name", false, 0, 0));
  EXPECT_EQ(TypeOf(r.value), kTypeUnknown);
  // Assigning to the result sets the member.
  ASSERT_TRUE(Assign(r.value, &top_, Lit("5")));
  CallResult again = Call("StructureMember", {s, Lit("\"NAME\"")});
  EXPECT_EQ(again.value, r.value) << "names are found without case";
  EXPECT_EQ(GetInt(again.value), 5);
  // A count of 1 shows that the second spelling found the same member and did not add another.
  EXPECT_EQ(DefinedMemberCount(MemberListOf(s)), 1u);
}

TEST_F(CoreLibraryTest, StructureMemberChecks) {
  EXPECT_EQ(Call("StructureMember", {Set("arr", "{1}"), Lit("\"x\"")}).value,
            nullptr);
  EXPECT_EQ(errors(),
            "5002: Error with parameter 1 (arr) in function "
            "\"StructureMember\": Must not be an array.|");
  top_.state = kStateNone;
  errors().clear();
  Var* n = Set("n", "3");
  EXPECT_EQ(Call("StructureMember", {n, Lit("\"x\"")}).value, nullptr);
  EXPECT_EQ(errors(),
            "5002: Error with parameter 1 (n) in function "
            "\"StructureMember\": Must be a structure.|");
  top_.state = kStateNone;
  errors().clear();
  // An undefined first argument is accepted, as it can become a structure, so the message is about
  // the second. That one is a literal and has no name to show.
  EXPECT_EQ(Call("StructureMember", {G("t"), Lit("7")}).value, nullptr);
  EXPECT_EQ(errors(),
            "5002: Error with parameter 2 in function \"StructureMember\": "
            "Must be an array of characters.|");
}

// The names of a GetStructureMembers result, and whether it ends with one
// empty row.
std::string Rows(Var* result, bool* endsEmpty) {
  int32_t min = 0;
  const int32_t last = GetSpan(result, &min);
  std::string names;
  // Stops short of the last row, which should be the empty one and is looked at separately below.
  for (int32_t k = 0; k < last; ++k) {
    Var row{};
    ElementOf(&row, result, true, k);
    names += LibraryTest::Text(&row) + ";";
    // The row is a local that ElementOf fills, so it must be cleared before it goes out of scope.
    ClearVar(&row);
  }
  Var row{};
  ElementOf(&row, result, true, last);
  // In an empty row the highest index, -1, lies below the lowest, 0.
  int32_t rowMin = 0;
  *endsEmpty = GetSpan(&row, &rowMin) < rowMin;
  ClearVar(&row);
  return names;
}

TEST_F(CoreLibraryTest, GetStructureMembersListsNamesThenAnEmptyRow) {
  Var* s = G("s");
  InitVar(s, kTypeStruct, 0);
  MemberList* members = MemberListOf(s);
  SetInt(FindMember(members, "a", true, kTypeInt, 0), 1);
  // Created without a type, so the member exists but holds no value. The plain listing skips it,
  // and a nonzero second argument brings it in.
  FindMember(members, "hole", true, kTypeUnknown, 0);
  SetInt(FindMember(members, "b", true, kTypeInt, 0), 2);

  bool endsEmpty = false;
  CallResult defined = Call("GetStructureMembers", {s});
  ASSERT_NE(defined.value, nullptr);
  EXPECT_EQ(TypeOf(defined.value), kTypeByte);
  EXPECT_EQ(EffectiveDims(defined.value), 2);
  EXPECT_EQ(Rows(defined.value, &endsEmpty), "a;b;");
  EXPECT_TRUE(endsEmpty);
  int32_t min = 0;
  // Two names take rows 0 and 1, and the empty row that ends the list is row 2.
  EXPECT_EQ(GetSpan(defined.value, &min), 2);

  CallResult all = Call("GetStructureMembers", {s, Lit("1")});
  ASSERT_NE(all.value, nullptr);
  EXPECT_EQ(Rows(all.value, &endsEmpty), "a;hole;b;");
  EXPECT_TRUE(endsEmpty);

  // A value that is not a structure raises no error here: it is treated as having no members.
  CallResult none = Call("GetStructureMembers", {Lit("5")});
  ASSERT_NE(none.value, nullptr);
  EXPECT_EQ(GetSpan(none.value, &min), 0) << "a single empty row";
  EXPECT_EQ(Rows(none.value, &endsEmpty), "");
  EXPECT_TRUE(endsEmpty);
  EXPECT_EQ(errors(), "");
}

TEST_F(CoreLibraryTest, GetStructureMembersStopsOnAnUndefinedFlag) {
  Var* s = G("s");
  InitVar(s, kTypeStruct, 0);
  // An undefined flag is an error and does not count as 0, so nothing is returned.
  EXPECT_EQ(Call("GetStructureMembers", {s, G("flag")}).value, nullptr);
  EXPECT_EQ(errors(), "1607: Variable \"flag\" is undefined.|");
}

TEST_F(CoreLibraryTest, BoundIsZeroForAScriptRun) {
  EXPECT_EQ(CallInt("Bound", {}), 0);
}

}  // namespace
