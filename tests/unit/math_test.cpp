// The math library: float results, frexp and modf storing into variables
// that keep their numeric type, and the C library's domain errors.
#include <cerrno>
#include <cmath>

#include "library_test_support.h"

namespace {

class MathTest : public LibraryTest {
 protected:
  double CallFloat(const char* name, std::initializer_list<Var*> args) {
    CallResult r = Call(name, args);
    EXPECT_NE(r.value, nullptr) << name;
    if (!r.value) return 0;
    EXPECT_EQ(TypeOf(r.value), kTypeFloat) << name;
    return GetFloat(r.value);
  }
};

TEST_F(MathTest, ResultsAreFloatsOfTheArgumentsReadAsDoubles) {
  EXPECT_EQ(CallFloat("sqrt", {Lit("16")}), 4.0);
  EXPECT_EQ(CallFloat("floor", {Lit("-2.5")}), -3.0);
  EXPECT_EQ(CallFloat("ceil", {Lit("'\\1'")}), 1.0);
  EXPECT_EQ(CallFloat("pow", {Lit("2"), Lit("10")}), 1024.0);
  EXPECT_EQ(CallFloat("fmod", {Lit("7"), Lit("3")}), 1.0);
  EXPECT_EQ(CallFloat("atan2", {Lit("0"), Lit("-1")}), std::atan2(0.0, -1.0));
  EXPECT_EQ(CallFloat("ldexp", {Lit("3"), Lit("2.9")}), 12.0);
  EXPECT_EQ(CallFloat("fabs", {Lit("-0.5")}), 0.5);
}

TEST_F(MathTest, FrexpStoresTheExponent) {
  Var* e = G("e");  // undefined: becomes an int
  EXPECT_EQ(CallFloat("frexp", {Lit("8"), e}), 0.5);
  EXPECT_EQ(TypeOf(e), kTypeInt);
  EXPECT_EQ(GetInt(e), 4);
  Var* f = Set("f", "1.5");  // a float keeps its type
  CallFloat("frexp", {Lit("8"), f});
  EXPECT_EQ(TypeOf(f), kTypeFloat);
  EXPECT_EQ(GetFloat(f), 4.0);
}

TEST_F(MathTest, ModfStoresTheIntegerPart) {
  Var* i = G("i");  // undefined: becomes a float
  EXPECT_EQ(CallFloat("modf", {Lit("3.25"), i}), 0.25);
  EXPECT_EQ(TypeOf(i), kTypeFloat);
  EXPECT_EQ(GetFloat(i), 3.0);
  Var* n = Set("n", "7");  // an int keeps its type
  EXPECT_EQ(CallFloat("modf", {Lit("-2.5"), n}), -0.5);
  EXPECT_EQ(TypeOf(n), kTypeInt);
  EXPECT_EQ(GetInt(n), -2);
  Var* s = Set("s", "\"text\"");  // not a number: becomes a float
  CallFloat("modf", {Lit("1.5"), s});
  EXPECT_EQ(TypeOf(s), kTypeFloat);
  EXPECT_EQ(EffectiveDims(s), 0);
}

TEST_F(MathTest, DomainErrorsGiveTheCLibrarysResultAndErrno) {
  errno = 0;
  EXPECT_TRUE(std::isnan(CallFloat("sqrt", {Lit("-1")})));
  EXPECT_EQ(CallInt("__errno", {}), EDOM);
  EXPECT_TRUE(std::isinf(CallFloat("log", {Lit("0")})));
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(top_.state, kStateNone);
}

TEST_F(MathTest, AStringArgumentFails) {
  Call("cos", {Lit("\"1\"")});
  EXPECT_EQ(errors(),
            "5002: Error with parameter 1 in function \"cos\": Must not be an "
            "array.|");
}

}  // namespace
