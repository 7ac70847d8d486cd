// The library interface: registration and per-context data, lookup,
// argument access and checks with the texts of 1404 and 5002, return
// modes, termination callbacks and the value operations.
#include <string>
#include <vector>

#include "library_test_support.h"
#include "values/structure.h"

namespace {

// What the test handlers were asked to do and what they saw.
struct Probe {
  // Argument position, from 0, for CheckArg; CallThrough reads the same field as its number of
  // calls.
  uint32_t index = 0;
  // One of the VekCheck codes for CheckArg and CheckHeld, but the number of arguments to build in
  // CallThrough.
  int check = 0;
  Var* checked = nullptr;
  bool heldOk = false;
  int returnMode = 0;
  const char* target = nullptr;
  std::vector<std::string> log;
};
// Handlers are plain functions that get only a context, so tests reach them through this global.
// SetUp resets it before each test.
Probe g_probe;

// Stores the result even when it is null, so a failed check overwrites the Var an earlier call
// left behind.
void Lib_CheckArg(Context* vekcontext) {
  g_probe.checked = VekFuncVarCheck(vekcontext, g_probe.index, g_probe.check);
}

// The Var is fetched first and checked afterwards, so the check is given no argument position that
// it could report.
void Lib_CheckHeld(Context* vekcontext) {
  g_probe.heldOk =
      VekVarCheck(vekcontext, VekFuncVar(vekcontext, 0), g_probe.check);
}

void Lib_ReturnArg(Context* vekcontext) {
  Var* v = VekFuncVar(vekcontext, 0);
  // The fixture's Call runs a handler without comparing the argument count with its row, so the
  // argument is tested here.
  if (v) VekReturnVar(vekcontext, v, g_probe.returnMode);
}

// The second return value has to replace the first and release it; the fixture's leak check would
// count a Var left over.
void Lib_ReturnTwice(Context* vekcontext) {
  VekReturnLong(vekcontext, 1);
  VekReturnFloat(vekcontext, 2.5);
}

void Logged(Context*, void* data) {
  g_probe.log.push_back("callback " + std::to_string(*static_cast<int*>(data)));
}
// The callbacks get pointers to these after the handler has returned, so they cannot be locals of
// the handler.
int g_first = 1, g_second = 2;

void Lib_AddTerminations(Context* vekcontext) {
  VekAddTermination(vekcontext, Logged, &g_first);
  VekAddTermination(vekcontext, Logged, &g_second);
}

void Lib_Data(Context* vekcontext) {
  VekReturnLong(vekcontext, *static_cast<int*>(VekLibData(vekcontext)));
}

// Per-context data: a number, 100 more than the parent's.
void* TestInit(Context*, void* parentData) {
  // The top context has no parent data and counts as 0, so its own number is 100; a program below
  // it gets 200.
  int parent = parentData ? *static_cast<int*>(parentData) : 0;
  g_probe.log.push_back("init " + std::to_string(parent));
  // The library record holds this pointer until TestTerm deletes it, once for each context that
  // was initialised.
  return new int(parent + 100);
}

void TestTerm(Context*, void* data) {
  // The number is logged before the delete, as it is read from the memory being freed.
  g_probe.log.push_back("term " + std::to_string(*static_cast<int*>(data)));
  delete static_cast<int*>(data);
}

void Lib_CountArgs(Context* vekcontext) {
  VekReturnLong(vekcontext, static_cast<int32_t>(VekFuncVarCount(vekcontext)));
}

// Calls g_probe.target through one argument list [g_probe.index] times,
// with [g_probe.check] owned int arguments, and returns the last result.
void Lib_CallThrough(Context* vekcontext) {
  // With true, a name that is not found raises 1403, so the handler only has to return.
  FunctionRecord* f = VekFindFunction(vekcontext, g_probe.target, true);
  if (!f) return;
  VekArgList* list = VekArgListNew();
  for (int k = 0; k < g_probe.check; ++k) {
    // The arguments are 5, 6, 7 and so on, which is why ReturnArg, giving back the first, logs
    // "5". True hands each Var to the list, which frees it.
    VekArgListAdd(list, VekCreateLong(k + 5), true);
  }
  // Stays outside the loop because each call takes the previous result through this pointer and
  // releases it.
  Var* result = nullptr;
  for (uint32_t i = 0; i < g_probe.index; ++i) {
    g_probe.heldOk = VekCallFunction(vekcontext, f, list, &result);
    // Logged inside the loop, as the next call releases this result.
    g_probe.log.push_back(result ? std::to_string(GetInt(result)) : "none");
  }
  // The copy must be made before the list is freed: when ReturnArg returns borrowed, the result is
  // the list's own argument and goes away with it.
  if (result) VekReturnVar(vekcontext, result, VekReturnCopy);
  VekArgListFree(list);
}

// Each row gives name, handler, and least and greatest argument count. A greatest count of -1 sets
// no limit, as CountArgs shows with 9 arguments. The row of nulls ends the table.
const LibraryFunction kTestFunctions[] = {
    {"CountArgs", Lib_CountArgs, 0, -1},
    {"CallThrough", Lib_CallThrough, 0, 0},
    {"CheckArg", Lib_CheckArg, 0, -1},
    {"CheckHeld", Lib_CheckHeld, 1, 1},
    {"ReturnArg", Lib_ReturnArg, 1, 1},
    {"ReturnTwice", Lib_ReturnTwice, 0, 0},
    {"AddTerminations", Lib_AddTerminations, 0, 0},
    {"LibraryData", Lib_Data, 0, 0},
    {nullptr, nullptr, 0, 0},
};

class LibraryInterfaceTest : public LibraryTest {
 protected:
  // The order matters. The base fixture builds top_ first, then the probe is cleared, and only
  // then is the library added, so that the "init 0" logged by TestInit is still there when the
  // test starts.
  void SetUp() override {
    LibraryTest::SetUp();
    g_probe = Probe{};
    VekAddLibrary(&top_, kTestFunctions, TestInit, TestTerm);
  }

  // Values that literals cannot write.
  Var* MakeValue(Var* v, const char* what) {
    const std::string w = what;
    if (w == "undefined") return v;
    if (w == "byte") {
      InitVar(v, kTypeByte, 0);
      SetByte(v, 7);
    } else if (w == "null byte array") {
      InitVar(v, kTypeByte, 1);
      // The result still counts as an array: VekCheckArray accepts it, while both character checks
      // refuse it.
      ClearArray(v->data);
    } else if (w == "2-D byte array") {
      InitVar(v, kTypeByte, 2);
      SetByteElement(v, 0, 'a');
    } else if (w == "structure") {
      InitVar(v, kTypeStruct, 0);
    } else {
      EXPECT_TRUE(Assign(v, nullptr, Lit(what))) << what;
    }
    return v;
  }

  // Runs CheckArg on [v] as argument 0 and returns the error text.
  std::string CheckText(Var* v, int check) {
    // Call copies the state into the child and an error state back out. An error left from the
    // previous check would make this one fail without any text.
    top_.state = kStateNone;
    errors().clear();
    g_probe.index = 0;
    g_probe.check = check;
    Call("CheckArg", {v});
    return errors();
  }
};

// The reasons are kept without the closing period; the tests add it, and the "|" after it comes
// from the fixture's error writer.
constexpr char kNotArray[] = "Must not be an array";
constexpr char kNumeric[] = "Must be numeric";
constexpr char kLong[] = "Must be LONG";
constexpr char kChars[] = "Must be an array of characters";
constexpr char kArray[] = "Must be an array";
constexpr char kStruct[] = "Must be a structure";
constexpr char kWhole[] = "Must be a whole number";

struct CheckCase {
  const char* value;  // literal text, or a name the case sets up
  int check;
  const char* reason;  // null: the check passes
};

// The scalar checks look at the array question before the type: "abc" against VekCheckStruct gives
// "Must not be an array", while 5 gives "Must be a structure". A byte passes as a whole number but
// not as LONG.
TEST_F(LibraryInterfaceTest, ChecksAcceptAndRejectWithTheirReasons) {
  const CheckCase cases[] = {
      {"5", VekCheckWhole, nullptr},
      {"byte", VekCheckWhole, nullptr},
      {"5.5", VekCheckWhole, kWhole},
      {"{1, 2}", VekCheckWhole, kNotArray},
      {"5.5", VekCheckNumeric, nullptr},
      {"\"abc\"", VekCheckNumeric, kNotArray},
      {"structure", VekCheckNumeric, kNumeric},
      {"undefined", VekCheckNumeric, kNumeric},
      {"5", VekCheckLong, nullptr},
      {"byte", VekCheckLong, kLong},
      {"5.5", VekCheckLong, kLong},
      {"\"abc\"", VekCheckString, nullptr},
      {"\"abc\"", VekCheckByteArray, nullptr},
      {"undefined", VekCheckString, kChars},
      {"{1, 2}", VekCheckString, kChars},
      {"null byte array", VekCheckString, kChars},
      {"null byte array", VekCheckByteArray, kChars},
      {"2-D byte array", VekCheckString, kChars},
      {"5", VekCheckByteArray, kChars},
      {"{1, 2}", VekCheckArray, nullptr},
      {"null byte array", VekCheckArray, nullptr},
      {"undefined", VekCheckArray, kArray},
      {"5", VekCheckArray, kArray},
      {"structure", VekCheckStruct, nullptr},
      {"5", VekCheckStruct, kStruct},
      {"\"abc\"", VekCheckStruct, kNotArray},
      {"undefined", VekCheckNone, nullptr},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " check " + std::to_string(c.check));
    // The row's position names the variable (v0, v1, ...), so each row starts with a new,
    // undefined one. The subtraction works only because [c] is a reference into the array.
    Var* v = G(("v" + std::to_string(&c - cases)).c_str());
    MakeValue(v, c.value);
    const std::string text = CheckText(v, c.check);
    if (c.reason) {
      EXPECT_EQ(text, "5002: Error with parameter 1 (v" +
                          std::to_string(&c - cases) +
                          ") in function \"CheckArg\": " + c.reason + ".|");
      EXPECT_EQ(g_probe.checked, nullptr);
      // The handler's child context got the error; Call carried it up to top_.
      EXPECT_EQ(top_.state, kStateError);
    } else {
      EXPECT_EQ(text, "");
      EXPECT_EQ(g_probe.checked, v);
    }
  }
}

TEST_F(LibraryInterfaceTest, CheckMessageNamesParameterAndVariable) {
  // A temporary has no name: no parentheses.
  EXPECT_EQ(CheckText(Lit("5.5"), VekCheckLong),
            "5002: Error with parameter 1 in function \"CheckArg\": "
            "Must be LONG.|");
  // A member is named through its structure.
  Var* s = G("point");
  InitVar(s, kTypeStruct, 0);
  // The member is created with no type and so has no value, which is what fails the numeric check.
  Var* x = FindMember(MemberListOf(s), "x", true, kTypeUnknown, 0);
  EXPECT_EQ(CheckText(x, VekCheckNumeric),
            "5002: Error with parameter 1 (point.x) in function "
            "\"CheckArg\": Must be numeric.|");
  // A name that does not fit the message's buffer is passed over.
  const std::string longName(100, 'n');
  Var* named = G(longName.c_str());
  EXPECT_EQ(CheckText(named, VekCheckArray),
            "5002: Error with parameter 1 in function \"CheckArg\": "
            "Must be an array.|");
  // The number is the parameter's, counted from 1.
  top_.state = kStateNone;
  errors().clear();
  // CheckText can only check argument 0, so this case fills the probe and clears the previous
  // error by itself.
  g_probe.index = 1;
  g_probe.check = VekCheckString;
  Call("CheckArg", {Lit("1"), Set("buf", "3")});
  EXPECT_EQ(errors(),
            "5002: Error with parameter 2 (buf) in function \"CheckArg\": "
            "Must be an array of characters.|");
}

TEST_F(LibraryInterfaceTest, HeldVarCheckCarriesNoParameterNumber) {
  g_probe.check = VekCheckNumeric;
  Call("CheckHeld", {Set("v", "\"abc\"")});
  EXPECT_FALSE(g_probe.heldOk);
  EXPECT_EQ(errors(),
            "5002: Error with parameter (v) in function \"CheckHeld\": "
            "Must not be an array.|");
}

TEST_F(LibraryInterfaceTest, FirstErrorWins) {
  // The child starts as a copy of top_ and so already has the error. 1.5 would fail the LONG
  // check, yet no second text appears and the result is null.
  top_.state = kStateError;
  g_probe.check = VekCheckLong;
  Call("CheckArg", {Set("v", "1.5")});
  EXPECT_EQ(g_probe.checked, nullptr);
  EXPECT_EQ(errors(), "");
}

TEST_F(LibraryInterfaceTest, MissingArgumentRaises1404) {
  // Position 2 is the third parameter, one past the two passed. Even VekCheckNone, which accepts
  // an undefined value, needs the argument to be there.
  g_probe.index = 2;
  g_probe.check = VekCheckNone;
  Call("CheckArg", {Lit("1"), Lit("2")});
  EXPECT_EQ(g_probe.checked, nullptr);
  EXPECT_EQ(errors(),
            "1404: Expected parameter 3 has not been passed to function "
            "\"CheckArg\".|");
}

TEST_F(LibraryInterfaceTest, ArgumentIsTheCallersVariable) {
  Var* a = Set("a", "1");
  Var* b = Set("b", "2");
  g_probe.index = 1;
  Call("CheckArg", {a, b});
  // Compares the pointers, not the values: the handler sees the very Var the caller holds, not a
  // copy.
  EXPECT_EQ(g_probe.checked, b);
}

TEST_F(LibraryInterfaceTest, StringCheckMarksAndKeepsTerminated) {
  Var* v = G("v");
  InitVar(v, kTypeByte, 1);
  ASSERT_TRUE(WriteBytes(v, "abc", 3, 0));
  g_probe.check = VekCheckByteArray;
  Call("CheckArg", {v});
  EXPECT_EQ(v->data->isString, 0) << "the byte-array check marks nothing";
  g_probe.check = VekCheckString;
  Call("CheckArg", {v});
  ASSERT_EQ(g_probe.checked, v);
  EXPECT_EQ(v->data->isString, 1);
  // Replaces the 'b' at index 1 after the string check has marked the array.
  VekPutByteAt(v, 'X', 1);
  int32_t min = 0;
  // The return value is the highest index and [min] receives the lowest, so element [max] is the
  // last one and must be the zero.
  const int32_t max = VekGetSpan(v, &min);
  EXPECT_EQ(Text(v), "aXc");
  EXPECT_EQ(GetByteElement(v, max), 0) << "still zero-terminated";
}

TEST_F(LibraryInterfaceTest, LookupIgnoresCaseAndGivesTheLibrarysData) {
  void* data = nullptr;
  const LibraryFunction* row = FindLibraryFunction(&top_, "LIBRARYdata", &data);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row->name, "LibraryData");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(*static_cast<int*>(data), 100);
  EXPECT_EQ(CallInt("LibraryData", {}), 100);
  EXPECT_EQ(FindLibraryFunction(&top_, "NoSuchFunction", &data), nullptr);
  // This name is not in the test table, so the search also reaches the built-in libraries. The
  // data pointer may be null when the caller does not want the data.
  EXPECT_NE(FindLibraryFunction(&top_, "datatype", nullptr), nullptr);
}

TEST_F(LibraryInterfaceTest, ProgramContextGetsItsOwnLibraryData) {
  EXPECT_EQ(g_probe.log, (std::vector<std::string>{"init 0"}));
  // Starts as a plain copy that shares the tables of top_. It is marked as owner of its libraries
  // only, and these are then registered anew.
  Context program = top_;
  program.parent = &top_;
  program.owns = kOwnsLibraries;
  ReregisterLibraries(&program, &top_);
  EXPECT_EQ(g_probe.log, (std::vector<std::string>{"init 0", "init 100"}));
  // The copy runs in the reverse order of the parent's list.
  LibraryRecord* last = program.libraries;
  while (last->next) last = last->next;
  EXPECT_EQ(last->functions, kTestFunctions);
  // The library added last stands first in the parent's list.
  EXPECT_EQ(top_.libraries->functions, kTestFunctions);

  void* data = nullptr;
  ASSERT_NE(FindLibraryFunction(&program, "LibraryData", &data), nullptr);
  // TestInit was given the parent's 100 and added 100.
  EXPECT_EQ(*static_cast<int*>(data), 200);

  // Needed here because the fixture's TearDown terminates only the libraries of top_.
  TerminateLibraries(&program);
  EXPECT_EQ(program.libraries, nullptr);
  EXPECT_EQ(g_probe.log.back(), "term 200");
  ASSERT_NE(FindLibraryFunction(&top_, "LibraryData", &data), nullptr);
  EXPECT_EQ(*static_cast<int*>(data), 100) << "the parent's data stays";
}

TEST_F(LibraryInterfaceTest, TerminationCallbacksGoToTheProgramNewestFirst) {
  Call("AddTerminations", {});
  ASSERT_NE(top_.callbacks, nullptr) << "added to the owner of the list";
  // Empties the list as well, so the second run in TearDown finds nothing left to call.
  RunTerminationCallbacks(&top_);
  EXPECT_EQ(g_probe.log,
            (std::vector<std::string>{"init 0", "callback 2", "callback 1"}));
  EXPECT_EQ(top_.callbacks, nullptr);
}

TEST_F(LibraryInterfaceTest, ReturnModes) {
  Var* v = Set("v", "5");
  g_probe.returnMode = VekReturnBorrowed;
  CallResult borrowed = Call("ReturnArg", {v});
  // The caller's own Var comes back, and Call does not put it among the results to release.
  EXPECT_EQ(borrowed.value, v);
  EXPECT_EQ(borrowed.mode, kReturnBorrowed);

  g_probe.returnMode = VekReturnCopy;
  CallResult copy = Call("ReturnArg", {v});
  ASSERT_NE(copy.value, nullptr);
  EXPECT_NE(copy.value, v);
  // Writing to the copy shows whether it shares its value with [v].
  SetInt(copy.value, 9);
  EXPECT_EQ(GetInt(v), 5) << "a copy of a scalar is its own";

  CallResult twice = Call("ReturnTwice", {});
  ASSERT_NE(twice.value, nullptr);
  EXPECT_EQ(TypeOf(twice.value), kTypeFloat);
  EXPECT_EQ(GetFloat(twice.value), 2.5);
}

TEST_F(LibraryInterfaceTest, DefinesAreDecimalText) {
  VekDefineLong(&top_, "MINUS_ONE", -1);
  // The largest 32-bit signed value, to show that all ten digits are kept.
  VekDefineLong(&top_, "BIG", 2147483647);
  VekDefineText(&top_, "errno", "__errno()");
  EXPECT_STREQ(LookupDefine(top_.defines, "MINUS_ONE"), "-1");
  EXPECT_STREQ(LookupDefine(top_.defines, "BIG"), "2147483647");
  EXPECT_STREQ(LookupDefine(top_.defines, "errno"), "__errno()");
}

TEST_F(LibraryInterfaceTest, IsNull) {
  // A float goes by its whole number: 0.5 counts as null and 1.0 does not. A null array counts
  // too, but an undefined value does not.
  struct {
    const char* value;
    bool null;
  } cases[] = {
      {"0", true},          {"5", false},         {"0.5", true},
      {"1.0", false},       {"\"abc\"", false},   {"null byte array", true},
      {"undefined", false}, {"structure", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(VekIsNull(MakeValue(Temp(), c.value)), c.null);
  }
}

TEST_F(LibraryInterfaceTest, SpansAndViews) {
  Var* a = Set("a", "{1, 2, 3, 4}");
  // Indexes of the view count from element 2, so the four elements at 0 to 3 appear as -2 to 1.
  Var* b = VekOffsetVar(a, 2);
  int32_t min = 99;
  EXPECT_EQ(VekGetSpan(b, &min), 1);
  EXPECT_EQ(min, -2);
  EXPECT_EQ(VekGetLongAt(b, 0), 3);
  // Positions -1 to 3 of [b] are 1 to 5 of [a]: the leading 1 is dropped and two zeros are added
  // at the end.
  VekSetSpan(b, -1, 3);
  EXPECT_EQ(VekGetSpan(b, &min), 3);
  EXPECT_EQ(min, -1);
  EXPECT_EQ(VekGetLongAt(b, -1), 2);
  EXPECT_EQ(VekGetLongAt(b, 3), 0) << "new elements are zero";
  // [a] now spans 0 to 2. Seen from [b], which still stands at position 2, that is -2 to 0.
  VekSetSpan(a, 0, 2);
  EXPECT_EQ(VekGetSpan(b, &min), 0) << "the view sees the shorter array";
  EXPECT_EQ(min, -2);
  VekDestroyVar(b);
  VekDestroyVar(nullptr);
}

TEST_F(LibraryInterfaceTest, PutBytesGrowsButNeverShrinks) {
  Var* s = Set("s", "\"abcdef\"");
  // Offset 1 and count 2: "bc" is overwritten and the rest stays.
  VekPutBytes(s, "XY", 1, 2);
  EXPECT_EQ(Text(s), "aXYdef");
  // Offset 6 is where the terminating zero stood, so the text is extended without a gap.
  VekPutBytes(s, "tail", 6, 4);
  EXPECT_EQ(Text(s), "aXYdeftail");
  VekPutBytes(s, "", 0, 0);
  EXPECT_EQ(Text(s), "aXYdeftail");
}

TEST_F(LibraryInterfaceTest, MembersByNameInCreationOrder) {
  Var* s = VekCreateVar(kTypeStruct, 0);
  MemberList* members = VekStructMembers(s);
  // "b" is created before "a" so that creation order differs from alphabetical order.
  Var* b = VekStructMember(members, "b", true, kTypeInt, 0);
  Var* a = VekStructMember(members, "a", true, kTypeUnknown, 0);
  // With false the member is only looked up, ignoring case, and a missing one gives null.
  EXPECT_EQ(VekStructMember(members, "B", false, 0, 0), b);
  EXPECT_EQ(VekStructMember(members, "c", false, 0, 0), nullptr);
  const char* name = nullptr;
  // A null previous member starts the walk; null comes back after the last one.
  EXPECT_EQ(VekNextMember(members, nullptr, &name), b);
  EXPECT_STREQ(name, "b");
  EXPECT_EQ(VekNextMember(members, b, &name), a);
  EXPECT_STREQ(name, "a");
  EXPECT_EQ(VekNextMember(members, a, &name), nullptr);
  // Releases the members along with the structure; [a] and [b] must not be used or destroyed after
  // this.
  VekDestroyVar(s);
}

TEST_F(LibraryInterfaceTest, GlobalsByNameReachTheEnvironmentTable) {
  // A name in capitals goes to the environment table, one with small letters to the globals. That
  // is why "testvar" below finds testVar and not TESTVAR.
  Var* upper = VekCreateGlobal(&top_, "TESTVAR");
  Var* lower = VekCreateGlobal(&top_, "testVar");
  EXPECT_EQ(FindVar(environment_.table, "TESTVAR"), upper);
  EXPECT_EQ(FindVar(top_.globals, "testVar"), lower);
  EXPECT_EQ(VekFindGlobal(&top_, "TESTVAR"), upper);
  EXPECT_EQ(VekFindGlobal(&top_, "testvar"), lower);
  EXPECT_EQ(VekFindGlobal(&top_, "nothing"), nullptr);
}

TEST_F(LibraryInterfaceTest, GetBoolRaisesForUndefined) {
  bool truth = false;
  EXPECT_TRUE(VekGetBool(&top_, Lit("3"), &truth));
  EXPECT_TRUE(truth);
  // False here means that the value could not be read; the truth itself comes back through the
  // pointer.
  EXPECT_FALSE(VekGetBool(&top_, G("never"), &truth));
  EXPECT_EQ(errors(), "1607: Variable \"never\" is undefined.|");
}

// One list serves several calls: each call releases the result of the one
// before, and freeing the list releases the Vars it owns (the leak check of
// the fixture sees the rest).
TEST_F(LibraryInterfaceTest, CallingThroughAnArgumentList) {
  const struct {
    const char* target;
    int mode;  // how ReturnArg returns its argument
    int args;
    uint32_t calls;
    std::vector<std::string> log;
  } cases[] = {
      {"ReturnArg", VekReturnCopy, 1, 2, {"5", "5"}},
      {"ReturnArg", VekReturnBorrowed, 1, 2, {"5", "5"}},
      {"CountArgs", 0, 9, 3, {"9", "9", "9"}},
      {"Bound", 0, 0, 1, {"0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Also drops the "init 0" that SetUp left in the log.
    g_probe.log.clear();
    g_probe.target = c.target;
    g_probe.returnMode = c.mode;
    g_probe.check = c.args;
    g_probe.index = c.calls;
    CallResult r = Call("CallThrough", {});
    EXPECT_TRUE(g_probe.heldOk);
    EXPECT_EQ(g_probe.log, c.log);
    ASSERT_NE(r.value, nullptr);
    // This is the mode CallThrough uses for its own return, whichever mode ReturnArg was told to
    // use.
    EXPECT_EQ(r.mode, kReturnCopy);
    EXPECT_NE(FindListedFunction(&top_, c.target), nullptr)
        << "the record is listed in the program's own list";
  }
}

TEST_F(LibraryInterfaceTest, UnknownFunctionRaises1403) {
  g_probe.target = "NoSuchFunction";
  // CallThrough stops at the failed lookup, before it makes an argument list, so there is nothing
  // to free.
  EXPECT_EQ(Call("CallThrough", {}).value, nullptr);
  EXPECT_EQ(errors(), "1403: Could not locate function \"NoSuchFunction\".|");
  EXPECT_EQ(VekFindFunction(&top_, "NoSuchFunction", false), nullptr);
}

}  // namespace
