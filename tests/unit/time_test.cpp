// The time library: structures with the nine tm_ members both ways, mktime
// normalising in place, asctime's text, strftime's sizes, and clock.
#include <cstring>
#include <ctime>

#include "library_test_support.h"
#include "values/structure.h"

namespace {

// The order matters here: the gmtime test compares these names one by one with the member list.
// The mktime test with missing members only looks each name up, so there the order has no effect.
const char* const kMembers[9] = {"tm_sec",  "tm_min",  "tm_hour",
                                 "tm_mday", "tm_mon",  "tm_year",
                                 "tm_wday", "tm_yday", "tm_isdst"};

class TimeTest : public LibraryTest {
 protected:
  // With create left false a lookup leaves the structure as it is, so a test can tell whether the
  // library itself made a member. SetMember passes true because the member may not exist yet.
  Var* Member(Var* structure, const char* name, bool create = false) {
    return FindMember(MemberListOf(structure), name, create, 0, 0);
  }
  void SetMember(Var* structure, const char* name, int32_t n) {
    Var* m = Member(structure, name, true);
    NewIntVar(m, n);
  }
  // A missing member fails the expectation but does not end the test, so the null check is needed
  // before the read. The value -999 matches no number the tests expect.
  int32_t Get(Var* structure, const char* name) {
    Var* m = Member(structure, name);
    EXPECT_NE(m, nullptr) << name;
    return m ? GetInt(m) : -999;
  }
  // A time structure for 2001-02-03 04:05:06 without tm_wday, tm_yday and
  // tm_isdst.
  Var* Date(const char* name) {
    Var* t = G(name);
    InitVar(t, kTypeStruct, 0);
    // tm_year counts from 1900 and tm_mon from 0, so 101 and 1 stand for February 2001.
    SetMember(t, "tm_year", 101);
    SetMember(t, "tm_mon", 1);
    SetMember(t, "tm_mday", 3);
    SetMember(t, "tm_hour", 4);
    SetMember(t, "tm_min", 5);
    SetMember(t, "tm_sec", 6);
    return t;
  }
};

TEST_F(TimeTest, GmtimeMakesTheNineMembersInOrder) {
  // 86400 seconds is exactly one day after the start of 1970, so the date is 2 January and
  // tm_yday, which counts from 0, is 1.
  CallResult r = Call("gmtime", {Lit("86400")});
  ASSERT_NE(r.value, nullptr);
  const char* name = nullptr;
  Var* m = nullptr;
  for (const char* expected : kMembers) {
    // A null m asks for the first member; passing the last result back in moves one member on.
    m = NextMember(MemberListOf(r.value), m, &name);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(name, expected);
    EXPECT_EQ(TypeOf(m), kTypeInt);
  }
  EXPECT_EQ(Get(r.value, "tm_year"), 70);
  EXPECT_EQ(Get(r.value, "tm_mday"), 2);
  EXPECT_EQ(Get(r.value, "tm_wday"), 5);  // 2 January 1970 was a Friday
  EXPECT_EQ(Get(r.value, "tm_yday"), 1);
}

TEST_F(TimeTest, MktimeNormalisesFortyDaysOnAndWritesEveryMember) {
  Var* t = Date("t");
  // The day becomes 43. February 2001 has 28 days, so mktime must carry into March: 43 - 28 = 15.
  SetMember(t, "tm_mday", 3 + 40);  // 3 February + 40 days
  // A negative tm_isdst leaves it to mktime to find out whether daylight saving time applies.
  SetMember(t, "tm_isdst", -1);
  const int32_t when = CallInt("mktime", {t});
  EXPECT_EQ(Get(t, "tm_mon"), 2);  // 15 March 2001
  EXPECT_EQ(Get(t, "tm_mday"), 15);
  EXPECT_EQ(Get(t, "tm_wday"), 4);  // a Thursday
  EXPECT_EQ(Get(t, "tm_yday"), 31 + 28 + 14);
  EXPECT_EQ(Get(t, "tm_hour"), 4);
  // The same moment as the C library computes it.
  std::tm tm{};
  tm.tm_year = 101;
  tm.tm_mon = 2;
  tm.tm_mday = 15;
  tm.tm_hour = 4;
  tm.tm_min = 5;
  tm.tm_sec = 6;
  tm.tm_isdst = -1;
  // The result depends on the local time zone, so it is compared with the C library's answer and
  // not with a fixed number.
  EXPECT_EQ(when, static_cast<int32_t>(std::mktime(&tm)));
}

TEST_F(TimeTest, MissingMembersReadAsZeroAndAreCreated) {
  Var* t = G("t");
  InitVar(t, kTypeStruct, 0);
  SetMember(t, "tm_year", 100);
  // The day has to be set because days count from 1: a day read as 0 would normalise to 31
  // December 1999.
  SetMember(t, "tm_mday", 1);
  CallInt("mktime", {t});
  for (const char* name : kMembers) EXPECT_NE(Member(t, name), nullptr) << name;
  EXPECT_EQ(Get(t, "tm_mon"), 0);
  EXPECT_EQ(Get(t, "tm_yday"), 0);
  EXPECT_EQ(Get(t, "tm_wday"), 6);  // 1 January 2000 was a Saturday
}

TEST_F(TimeTest, AsctimeText) {
  Var* t = Date("t");
  // Date leaves tm_wday out, and the expected text takes its day name from this member: 6 is
  // Saturday.
  SetMember(t, "tm_wday", 6);
  CallResult r = Call("asctime", {t});
  ASSERT_NE(r.value, nullptr);
  EXPECT_EQ(Text(r.value), "Sat Feb  3 04:05:06 2001\n");
  // Values out of range still give a bounded text.
  SetMember(t, "tm_mon", 99);
  // The year is printed as tm_year + 1900, here 2000001900, which still fits in 32 bits. Month 99
  // has no name and prints as question marks.
  SetMember(t, "tm_year", 2000000000);
  r = Call("asctime", {t});
  EXPECT_EQ(Text(r.value), "Sat ???  3 04:05:06 2000001900\n");
}

TEST_F(TimeTest, CtimeNeedsAnInt) {
  CallResult r = Call("ctime", {Lit("2.5")});
  EXPECT_EQ(r.value, nullptr);
  EXPECT_EQ(errors(),
            "5002: Error with parameter 1 in function \"ctime\": Must be "
            "LONG.|");
}

TEST_F(TimeTest, StrftimeWithAndWithoutMaximum) {
  Var* t = Date("t");
  Var* d = G("d");
  // Without a maximum the format is the second argument. The result counts the characters without
  // the zero byte: 10 for the date, a blank and 5 for the time make 16.
  EXPECT_EQ(CallInt("strftime", {d, Lit("\"%Y-%m-%d %H:%M\""), t}), 16);
  EXPECT_EQ(Text(d), "2001-02-03 04:05");
  EXPECT_EQ(d->data->isString, 1);
  EXPECT_EQ(CallInt("strftime", {d, Lit("5"), Lit("\"%Y\""), t}), 4);
  EXPECT_EQ(Text(d), "2001");
  // Four characters and the zero byte do not fit in four bytes.
  EXPECT_EQ(CallInt("strftime", {d, Lit("4"), Lit("\"%Y\""), t}), 0);
  // The variable held "2001" from the call before, so the empty text shows that a result that does
  // not fit replaces the old value.
  EXPECT_EQ(Text(d), "");
  // A large maximum costs no large buffer.
  EXPECT_EQ(CallInt("strftime", {d, Lit("2000000000"), Lit("\"%d\""), t}), 2);
}

TEST_F(TimeTest, TimeAssignsItsVariable) {
  Var* v = G("v");
  const int32_t now = CallInt("time", {v});
  EXPECT_EQ(GetInt(v), now);
  // The two clock readings are taken one after the other, so a tick between them must not fail the
  // test.
  EXPECT_NEAR(now, static_cast<double>(std::time(nullptr)), 2);
  CallResult r = Call("difftime", {Lit("10"), Lit("4")});
  EXPECT_EQ(GetFloat(r.value), 6.0);
}

TEST_F(TimeTest, ClockStartsNearZeroAtRegistration) {
  const int32_t ticks = CallInt("clock", {});
  EXPECT_GE(ticks, 0);
  EXPECT_LT(ticks, 100);
}

}  // namespace
