// The math library: the C library's functions on numbers read as doubles,
// each returning a new float; frexp and modf also store into a variable.
// Domain and range errors give the C library's result and errno.
#include <cmath>

#include "library/vek_library.h"
#include "stdlib/standard_libraries.h"
#include "values/var.h"

namespace {

// Argument [k] as a double in [x]. The callers leave their doubles uninitialized, so [x] may be
// used only after true; on false they return without setting a result.
bool ReadNumber(Context* vekcontext, uint32_t k, double* x) {
  return NumericArgument(vekcontext, k, x);
}

// Calls [f] on argument 0 only once it has been read. The callers wrap each C function in a lambda
// because its bare name is overloaded for float, double and long double, and F could not be
// deduced from it.
template <typename F>
void Unary(Context* vekcontext, F f) {
  double x;
  if (ReadNumber(vekcontext, 0, &x)) VekReturnFloat(vekcontext, f(x));
}

// The arguments are read in order, and && stops at the first that fails, so [f] runs only with
// both numbers set.
template <typename F>
void Binary(Context* vekcontext, F f) {
  double x, y;
  if (ReadNumber(vekcontext, 0, &x) && ReadNumber(vekcontext, 1, &y)) {
    VekReturnFloat(vekcontext, f(x, y));
  }
}

void Lib_acos(Context* c) {
  Unary(c, [](double x) { return std::acos(x); });
}
void Lib_asin(Context* c) {
  Unary(c, [](double x) { return std::asin(x); });
}
void Lib_atan(Context* c) {
  Unary(c, [](double x) { return std::atan(x); });
}
void Lib_cos(Context* c) {
  Unary(c, [](double x) { return std::cos(x); });
}
void Lib_sin(Context* c) {
  Unary(c, [](double x) { return std::sin(x); });
}
void Lib_tan(Context* c) {
  Unary(c, [](double x) { return std::tan(x); });
}
void Lib_cosh(Context* c) {
  Unary(c, [](double x) { return std::cosh(x); });
}
void Lib_sinh(Context* c) {
  Unary(c, [](double x) { return std::sinh(x); });
}
void Lib_tanh(Context* c) {
  Unary(c, [](double x) { return std::tanh(x); });
}
void Lib_exp(Context* c) {
  Unary(c, [](double x) { return std::exp(x); });
}
// Zero gives minus infinity and a negative number gives NaN; both go back to the script as the
// result.
void Lib_log(Context* c) {
  Unary(c, [](double x) { return std::log(x); });
}
void Lib_log10(Context* c) {
  Unary(c, [](double x) { return std::log10(x); });
}
void Lib_sqrt(Context* c) {
  Unary(c, [](double x) { return std::sqrt(x); });
}
// Rounds toward plus infinity: -2.5 gives -2, where floor gives -3.
void Lib_ceil(Context* c) {
  Unary(c, [](double x) { return std::ceil(x); });
}
void Lib_floor(Context* c) {
  Unary(c, [](double x) { return std::floor(x); });
}
void Lib_fabs(Context* c) {
  Unary(c, [](double x) { return std::fabs(x); });
}

// The script passes y first, as in C: atan2(1, 0) is about 1.5708, while swapped arguments would
// give 0.
void Lib_atan2(Context* c) {
  Binary(c, [](double y, double x) { return std::atan2(y, x); });
}
void Lib_pow(Context* c) {
  Binary(c, [](double x, double y) { return std::pow(x, y); });
}
// The result takes the sign of x: fmod(-7, 3) is -1, not 2.
void Lib_fmod(Context* c) {
  Binary(c, [](double x, double y) { return std::fmod(x, y); });
}

// ldexp(x, n): n is read as int.
void Lib_ldexp(Context* vekcontext) {
  double x;
  if (!ReadNumber(vekcontext, 0, &x)) return;
  Var* n = VekFuncVarCheck(vekcontext, 1, VekCheckNumeric);
  if (!n) return;
  // x times 2 to the power n: ldexp(0.75, 3) is 6.
  VekReturnFloat(vekcontext, std::ldexp(x, VekGetLong(n)));
}

// The out-argument of frexp and modf: a numeric scalar keeps its type,
// anything else becomes [type]. Null after 1609 or 1610.
Var* OutArgument(Context* vekcontext, uint8_t type) {
  Var* out = VekFuncVar(vekcontext, 1);
  if (!out) return nullptr;
  // A numeric array fails the dimension test, so it too is turned into a scalar of [type].
  if (VekIsNumeric(out) && VekDimension(out) == 0) return out;
  return VekSetType(vekcontext, out, type, 0) ? out : nullptr;
}

// frexp(x, exponent): the mantissa.
void Lib_frexp(Context* vekcontext) {
  double x;
  // x is copied out before the second argument may be retyped, so a bad x leaves that variable
  // untouched, and passing one variable for both is harmless to the computation.
  if (!ReadNumber(vekcontext, 0, &x)) return;
  Var* out = OutArgument(vekcontext, kTypeInt);
  if (!out) return;
  int exponent = 0;
  // The mantissa's size lies in [0.5, 1): 8 gives 0.5 and exponent 4. Zero gives 0 for both.
  const double mantissa = std::frexp(x, &exponent);
  VekPutLong(out, exponent);
  VekReturnFloat(vekcontext, mantissa);
}

// modf(x, integer part): the fractional part.
void Lib_modf(Context* vekcontext) {
  double x;
  if (!ReadNumber(vekcontext, 0, &x)) return;
  Var* out = OutArgument(vekcontext, kTypeFloat);
  if (!out) return;
  double whole = 0;
  // Both parts keep the sign of x: -3.25 gives -3 and -0.25.
  const double fraction = std::modf(x, &whole);
  VekPutFloat(out, whole);
  VekReturnFloat(vekcontext, fraction);
}

// The table is handed over without a count, so the null row marks its end and new functions go
// before it.
const LibraryFunction kMathFunctions[] = {
    {"acos", Lib_acos, 1, 1},   {"asin", Lib_asin, 1, 1},
    {"atan", Lib_atan, 1, 1},   {"atan2", Lib_atan2, 2, 2},
    {"cos", Lib_cos, 1, 1},     {"sin", Lib_sin, 1, 1},
    {"tan", Lib_tan, 1, 1},     {"cosh", Lib_cosh, 1, 1},
    {"sinh", Lib_sinh, 1, 1},   {"tanh", Lib_tanh, 1, 1},
    {"exp", Lib_exp, 1, 1},     {"frexp", Lib_frexp, 2, 2},
    {"ldexp", Lib_ldexp, 2, 2}, {"log", Lib_log, 1, 1},
    {"log10", Lib_log10, 1, 1}, {"modf", Lib_modf, 2, 2},
    {"pow", Lib_pow, 2, 2},     {"sqrt", Lib_sqrt, 1, 1},
    {"ceil", Lib_ceil, 1, 1},   {"fabs", Lib_fabs, 1, 1},
    {"floor", Lib_floor, 1, 1}, {"fmod", Lib_fmod, 2, 2},
    {nullptr, nullptr, 0, 0},
};

}  // namespace

void RegisterMathLibrary(Context* vekcontext) {
  VekAddLibrary(vekcontext, kMathFunctions, nullptr, nullptr);
}
