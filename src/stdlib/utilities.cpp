// The general utilities library: arithmetic helpers, number parsing,
// random numbers, min and max, qsort and bsearch with script compare
// functions, the environment, system, and the ways a program ends.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/run_flags.h"
#include "console/key_queue.h"
#include "library/vek_library.h"
#include "platform/platform.h"
#include "stdlib/format.h"
#include "stdlib/standard_libraries.h"
#include "stdlib/value_source.h"
#include "values/var.h"

namespace {

constexpr int32_t kRandMax = 32767;

// abs(n), labs(n): n read as int.
void Lib_abs(Context* vekcontext) {
  int32_t n;
  if (!NumericArgument(vekcontext, 0, &n)) return;
  // The most negative int has no positive counterpart and stays as it is.
  const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : n;
  VekReturnLong(vekcontext, static_cast<int32_t>(magnitude));
}

// div(n, d), ldiv(n, d): {quot, rem}, truncated toward zero.
void Lib_div(Context* vekcontext) {
  int32_t n, d;
  if (!NumericArgument(vekcontext, 0, &n) ||
      !NumericArgument(vekcontext, 1, &d))
    return;
  if (d == 0) {
    VekLibErrorPrintf(vekcontext, MessageText(kMsgDivideByZero));
    return;
  }
  // In 64 bits, so that the most negative int divided by -1 wraps instead
  // of trapping.
  const int64_t quot = int64_t{n} / d;
  const int64_t rem = int64_t{n} - quot * d;
  Var* result = VekCreateVar(kTypeStruct, 0);
  MemberList* members = VekStructMembers(result);
  VekPutLong(VekStructMember(members, "quot", true, kTypeInt, 0),
             static_cast<int32_t>(static_cast<uint32_t>(quot)));
  VekPutLong(VekStructMember(members, "rem", true, kTypeInt, 0),
             static_cast<int32_t>(rem));
  VekReturnVar(vekcontext, result, VekReturnOwned);
}

// A C-library integer read clamped to 32 bits, as a 32-bit long would be
// on every build.
int32_t ClampToInt(long long n) {
  return static_cast<int32_t>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}

// atoi(s), atol(s)
void Lib_atoi(Context* vekcontext) {
  Var* s = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!s) return;
  // A checked string's buffer ends with a zero byte, so its text can go to
  // the C library as it is.
  VekReturnLong(vekcontext,
                ClampToInt(std::strtoll(TextOf(s).data(), nullptr, 10)));
}

void Lib_atof(Context* vekcontext) {
  Var* s = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!s) return;
  VekReturnFloat(vekcontext, std::atof(TextOf(s).data()));
}

// Gives the end variable a string handle on [s]'s storage at [offset].
bool AssignEnd(Context* vekcontext, Var* s, int32_t offset) {
  Var* end = VekFuncVar(vekcontext, 1);
  if (!end) return false;
  Var* position = VekOffsetVar(s, offset);
  const bool ok = VekAssign(vekcontext, end, position);
  VekDestroyVar(position);
  return ok;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr int kHexDigitsMax = 32;

bool StartsWithHexPrefix(std::string_view text, size_t at) {
  return at + 1 < text.size() && text[at] == '0' &&
         (text[at + 1] == 'x' || text[at + 1] == 'X');
}

// Hexadecimal as literal numbers read it: an optional 0x, up to 32 digits
// accumulated modulo 2^32. [*used] becomes 0 when no digit was read.
uint32_t ReadHex(std::string_view text, size_t at, size_t* used) {
  size_t p = StartsWithHexPrefix(text, at) ? at + 2 : at;
  uint32_t value = 0;
  int digits = 0;
  for (; p < text.size() && digits < kHexDigitsMax; ++p, ++digits) {
    const int digit = HexDigitValue(text[p]);
    if (digit < 0) break;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  *used = digits ? p - at : 0;
  return value;
}

// strtol(s [, end [, base]])
void Lib_strtol(Context* vekcontext) {
  const uint32_t count = VekFuncVarCount(vekcontext);
  Var* s = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!s) return;
  int32_t base = 0;
  if (count > 2 && !NumericArgument(vekcontext, 2, &base)) return;
  const std::string_view text = TextOf(s);
  size_t p = text.find_first_not_of(" \t\n\r");
  if (p == std::string_view::npos) p = text.size();
  // A sign is allowed before the hexadecimal digits too, as the C library
  // allows it.
  size_t digits = p;
  const bool negative = digits < text.size() && text[digits] == '-';
  if (digits < text.size() && (text[digits] == '-' || text[digits] == '+')) {
    ++digits;
  }
  int32_t value = 0;
  size_t end = 0;
  if (base == 16 || (base == 0 && StartsWithHexPrefix(text, digits))) {
    size_t used = 0;
    uint32_t magnitude = ReadHex(text, digits, &used);
    if (used) {
      value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
      end = digits + used;
    }
  } else {
    char* stop = nullptr;
    value = ClampToInt(std::strtoll(text.data(), &stop, base));
    end = static_cast<size_t>(stop - text.data());
  }
  if (count > 1 && !AssignEnd(vekcontext, s, static_cast<int32_t>(end))) {
    return;
  }
  VekReturnLong(vekcontext, value);
}

// strtod(s [, end])
void Lib_strtod(Context* vekcontext) {
  Var* s = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!s) return;
  const char* text = TextOf(s).data();
  char* stop = nullptr;
  const double value = std::strtod(text, &stop);
  if (VekFuncVarCount(vekcontext) > 1 &&
      !AssignEnd(vekcontext, s, static_cast<int32_t>(stop - text))) {
    return;
  }
  VekReturnFloat(vekcontext, value);
}

// rand(): 0 to RAND_MAX on every build, whatever the C library's range.
void Lib_rand(Context* vekcontext) {
  VekReturnLong(vekcontext, std::rand() % (kRandMax + 1));
}

// srand([seed]): without one, the time combined with the milliseconds.
void Lib_srand(Context* vekcontext) {
  int32_t seed;
  if (VekFuncVarCount(vekcontext) > 0) {
    if (!NumericArgument(vekcontext, 0, &seed)) return;
  } else {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    seed = static_cast<int32_t>(std::time(nullptr)) ^
           static_cast<int32_t>(ms % 1000);
  }
  std::srand(static_cast<unsigned>(seed));
}

// min and max(values...): a later value replaces the best one only when
// it compares strictly below (min) or above (max), so ties keep the first.
void MinMax(Context* vekcontext, bool wantMax) {
  const uint32_t count = VekFuncVarCount(vekcontext);
  Var* best = nullptr;
  for (uint32_t k = 0; k < count; ++k) {
    Var* x = VekFuncVar(vekcontext, k);
    if (!x || !IsDefined(x, vekcontext)) return;
    const int c = best ? VekCompare(best, x) : 0;
    if (!best || (wantMax ? c < 0 : c > 0)) best = x;
  }
  VekReturnVar(vekcontext, best, VekReturnCopy);
}

void Lib_max(Context* vekcontext) { MinMax(vekcontext, true); }
void Lib_min(Context* vekcontext) { MinMax(vekcontext, false); }

// -- qsort and bsearch ---------------------------------------------------

// The copy of a numeric element, kept by value: sorting then never touches
// the storage of 100,000 separate variables, and each comparison loads the
// two values into the list's own argument variables.
struct NumberCopy {
  uint8_t type;
  union {
    uint8_t b;
    int32_t i;
    double f;
  } value;
};

// The copies of the elements being sorted or searched: numbers by value,
// anything else (structures, rows, strings) as variables of their own.
struct ElementCopies {
  Var* array;
  FunctionRecord* function;
  bool numbers;
  std::vector<NumberCopy> values;
  std::vector<Var> vars;

  size_t Count() const { return numbers ? values.size() : vars.size(); }
  void* Base() {
    return numbers ? static_cast<void*>(values.data())
                   : static_cast<void*>(vars.data());
  }
  size_t Size() const { return numbers ? sizeof(NumberCopy) : sizeof(Var); }
};

void ReleaseCopies(ElementCopies* copies) {
  for (Var& copy : copies->vars) ClearVar(&copy);
}

// Copies the first [count] elements from the view.
bool CopyElements(Context* vekcontext, ElementCopies* copies, int32_t count) {
  Var* first = VekElementVar(copies->array, 0);
  copies->numbers = IsNumericScalar(first);
  VekDestroyVar(first);
  if (copies->numbers) {
    copies->values.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      NumberCopy& copy = copies->values[i];
      copy.type = TypeOf(copies->array);
      GetElement(copies->array, i, copy.type, &copy.value);
    }
    return true;
  }
  copies->vars.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    Var* element = VekElementVar(copies->array, i);
    const bool ok = Assign(&copies->vars[i], vekcontext, element);
    VekDestroyVar(element);
    if (!ok) return false;
  }
  return true;
}

// Writes the copies back to elements 0 .. count - 1 of the array.
bool WriteBack(Context* vekcontext, ElementCopies* copies) {
  for (size_t i = 0; i < copies->Count(); ++i) {
    Var* element = VekElementVar(copies->array, static_cast<int32_t>(i));
    bool ok = true;
    if (copies->numbers) {
      SetScalar(element, copies->values[i].type, &copies->values[i].value);
    } else {
      ok = VekAssign(vekcontext, element, &copies->vars[i]);
    }
    VekDestroyVar(element);
    if (!ok) return false;
  }
  return true;
}

// The array, count and function of qsort and bsearch, starting at argument
// [k]: array [, count], name. False after an error; no copies when there is
// nothing to do.
bool ReadSortArguments(Context* vekcontext, uint32_t k, ElementCopies* copies) {
  const bool counted = VekFuncVarCount(vekcontext) > k + 2;
  copies->array = VekFuncVarCheck(vekcontext, k, VekCheckArray);
  if (!copies->array) return false;
  const int32_t available = ElementsFromView(copies->array);
  int32_t count = available;
  if (counted && !NumericArgument(vekcontext, k + 1, &count)) return false;
  Var* name =
      VekFuncVarCheck(vekcontext, k + (counted ? 2 : 1), VekCheckString);
  if (!name) return false;
  if (count == 0) return true;
  copies->function = VekFindFunction(vekcontext, TextOf(name).data(), true);
  if (!copies->function) return false;
  if (static_cast<uint32_t>(count) > static_cast<uint32_t>(available)) {
    VekLibErrorPrintf(vekcontext, MessageText(kMsgQsortCountTooBig));
    return false;
  }
  return CopyElements(vekcontext, copies, count);
}

// One sort or search in progress, with the one argument list every
// comparison reuses.
struct Comparison {
  Context* context;
  FunctionRecord* function;
  bool numbers;
  VekArgList* list;
  Var* first;  // the list's argument variables
  Var* second;
  bool failed;  // after the first failure every comparison gives 0
};

// The C library's qsort and bsearch pass no user data; a compare function
// may sort again, so the outer comparison is put back afterwards.
Comparison* g_comparison = nullptr;

// Makes the argument variable [slot] hold the copy at [item].
void LoadArgument(const Comparison* c, Var* slot, const void* item) {
  if (!c->numbers) {
    ShareVar(slot, static_cast<const Var*>(item));
    return;
  }
  const NumberCopy* copy = static_cast<const NumberCopy*>(item);
  // The compare function may have changed its parameter's type or shape.
  if (!IsDefinedQuiet(slot) || !IsNumericScalar(slot) ||
      TypeOf(slot) != copy->type || IsElementHandle(slot)) {
    InitVar(slot, copy->type, 0);
  }
  // Same type, so the bytes go in as they are.
  std::memcpy(ValuePtr(slot), &copy->value, kElementSize[copy->type]);
}

int CallCompare(Comparison* c) {
  if (c->failed) return 0;
  // Only the number is wanted: a plain one comes back with no Var made.
  int32_t n = 0;
  bool isNumber = false;
  Var* result = nullptr;
  if (!VekCallFunctionLong(c->context, c->function, c->list, &n, &isNumber,
                           &result)) {
    c->failed = true;  // an error or exit inside the function
    return 0;
  }
  if (!isNumber) {
    if (!result || !IsDefinedQuiet(result) || !IsNumericScalar(result)) {
      c->failed = true;
      VekLibErrorPrintf(c->context, MessageText(kMsgQsortCompareNotInteger));
      return 0;
    }
    n = VekGetLong(result);
  }
  return (n > 0) - (n < 0);
}

int ComparePair(const void* a, const void* b) {
  Comparison* c = g_comparison;
  if (c->failed) return 0;
  LoadArgument(c, c->first, a);
  LoadArgument(c, c->second, b);
  return CallCompare(c);
}

// bsearch's first argument is the key itself, which stays in the list.
int CompareKey(const void*, const void* element) {
  Comparison* c = g_comparison;
  if (c->failed) return 0;
  LoadArgument(c, c->second, element);
  return CallCompare(c);
}

// Prepares the comparison; [key] null: two argument variables of its own.
Comparison StartComparison(Context* vekcontext, ElementCopies* copies,
                           Var* key) {
  Comparison c{vekcontext,
               copies->function,
               copies->numbers,
               VekArgListNew(),
               key ? key : VekCreateVar(kTypeUnknown, 0),
               VekCreateVar(kTypeUnknown, 0),
               false};
  VekArgListAdd(c.list, c.first, key == nullptr);
  VekArgListAdd(c.list, c.second, true);
  return c;
}

// Runs [work] with [c] as the comparison in progress.
template <typename F>
void WithComparison(Comparison* c, F work) {
  Comparison* outer = g_comparison;
  g_comparison = c;
  work();
  g_comparison = outer;
  VekArgListFree(c->list);
}

// qsort(array [, count], name): the array changes only when every
// comparison worked.
void Lib_qsort(Context* vekcontext) {
  ElementCopies copies{};
  if (ReadSortArguments(vekcontext, 0, &copies) && copies.Count()) {
    Comparison c = StartComparison(vekcontext, &copies, nullptr);
    WithComparison(&c, [&] {
      std::qsort(copies.Base(), copies.Count(), copies.Size(), ComparePair);
    });
    if (!c.failed) WriteBack(vekcontext, &copies);
  }
  ReleaseCopies(&copies);
}

// bsearch(key, array [, count], name): the key itself is passed to every
// comparison.
void Lib_bsearch(Context* vekcontext) {
  Var* key = VekFuncVar(vekcontext, 0);
  ElementCopies copies{};
  if (!key || !ReadSortArguments(vekcontext, 1, &copies)) {
    ReleaseCopies(&copies);
    return;
  }
  const void* found = nullptr;
  bool failed = false;
  if (copies.Count()) {
    Comparison c = StartComparison(vekcontext, &copies, key);
    WithComparison(&c, [&] {
      found = std::bsearch(key, copies.Base(), copies.Count(), copies.Size(),
                           CompareKey);
    });
    failed = c.failed;
  }
  if (found && !failed) {
    const size_t index = (static_cast<const char*>(found) -
                          static_cast<const char*>(copies.Base())) /
                         copies.Size();
    VekReturnVar(vekcontext,
                 VekOffsetVar(copies.array, static_cast<int32_t>(index)),
                 VekReturnOwned);
  } else {
    VekReturnLong(vekcontext, 0);
  }
  ReleaseCopies(&copies);
}

// -- Environment and commands --------------------------------------------

// The names of the process environment, then an empty row.
Var* EnvironmentNames() {
  Var* names = VekCreateVar(kTypeByte, 2);
  VekMarkString(names);
  int32_t row = 0;
  for (const std::string& entry : platform::EnvironmentStrings()) {
    const size_t equals = entry.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    Var* name = VekElementVar(names, row++);
    VekPutBytes(name, entry.data(), 0, static_cast<uint32_t>(equals));
    VekDestroyVar(name);
  }
  Var* last = VekElementVar(names, row);
  VekPutByteAt(last, 0, 0);
  VekDestroyVar(last);
  return names;
}

// getenv([name])
void Lib_getenv(Context* vekcontext) {
  Var* name = nullptr;
  if (VekFuncVarCount(vekcontext) > 0) {
    name = VekFuncVarCheck(vekcontext, 0, VekCheckString);
    if (!name) return;
  }
  VekUpdateEnvironment(vekcontext);
  if (!name) {
    VekReturnVar(vekcontext, EnvironmentNames(), VekReturnOwned);
    return;
  }
  const char* value = std::getenv(TextOf(name).data());
  if (value) {
    ReturnNewString(vekcontext, value);
  } else {
    VekReturnLong(vekcontext, 0);
  }
}

// A value that stands for none: a numeric 0, a null array, an empty
// string.
bool IsNullValue(Var* v) {
  if (VekIsNull(v)) return true;
  return VekDataType(v) == kTypeByte && VekDimension(v) == 1 &&
         TextOf(v).empty();
}

// putenv(name, value): a null value removes the variable.
void Lib_putenv(Context* vekcontext) {
  Var* name = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!name) return;
  Var* value = VekFuncVar(vekcontext, 1);
  if (!value) return;
  const bool remove = IsNullValue(value);
  if (!remove && !VekFuncVarCheck(vekcontext, 1, VekCheckString)) return;
  std::string upper(TextOf(name));
  if (upper.empty()) {
    VekReturnLong(vekcontext, -1);
    return;
  }
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  Var* variable = VekFindGlobal(vekcontext, upper.c_str());
  if (!variable) variable = VekCreateGlobal(vekcontext, upper.c_str());
  if (remove) {
    VekUndefine(variable);
  } else {
    Var* copy = NewString(TextOf(value));
    const bool ok = VekAssign(vekcontext, variable, copy);
    VekDestroyVar(copy);
    if (!ok) return;
  }
  VekUpdateEnvironment(vekcontext);
  VekReturnLong(vekcontext, 0);
}

// system(command) or system(format, values...)
void Lib_system(Context* vekcontext) {
  Var* command = VekFuncVar(vekcontext, 0);
  if (!command) return;
  std::string text;
  const bool formatted = VekFuncVarCount(vekcontext) > 1;
  const bool none = !formatted && VekIsNull(command);
  if (!none) {
    if (!VekFuncVarCheck(vekcontext, 0, VekCheckString)) return;
    const std::string_view format = TextOf(command);
    if (!formatted) {
      text = format;
    } else {
      // As sprintf formats it, and never cut at a fixed length.
      ValueSource values = ArgumentValues(vekcontext, 1);
      switch (FormatValues(format.data(), format.size(), &values, &text)) {
        case FormatResult::kOk:
          break;
        case FormatResult::kError:
          return;
        case FormatResult::kFailed:
          VekReturnLong(vekcontext, -1);
          return;
      }
    }
  }
  VekUpdateEnvironment(vekcontext);
  std::fflush(nullptr);
  VekReturnLong(vekcontext,
                platform::RunSystemCommand(none ? nullptr : text.c_str()));
}

// exit(code)
void Lib_exit(Context* vekcontext) {
  int32_t code;
  if (NumericArgument(vekcontext, 0, &code)) VekRequestExit(vekcontext, code);
}

// abort([flag]): an error without a message, or with a true flag a stop
// of every run, as closing the console does.
void Lib_abort(Context* vekcontext) {
  bool flag = false;
  if (VekFuncVarCount(vekcontext) > 0) {
    Var* var = VekFuncVar(vekcontext, 0);
    if (!var || !VekGetBool(vekcontext, var, &flag)) return;
  }
  if (!flag) {
    VekRaiseError(vekcontext);
    return;
  }
  g_breakFlag = true;
  g_quitFlag = true;
}

void CallAtExit(Context* vekcontext, void* function) {
  VekArgList* list = VekArgListNew();
  VekCallFunction(vekcontext, static_cast<FunctionRecord*>(function), list,
                  nullptr);
  VekArgListFree(list);
}

// atexit(name): called when the program context ends, newest first.
void Lib_atexit(Context* vekcontext) {
  Var* name = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!name) return;
  FunctionRecord* function =
      VekFindFunction(vekcontext, TextOf(name).data(), true);
  if (function) VekAddTermination(vekcontext, CallAtExit, function);
}

const LibraryFunction kUtilitiesFunctions[] = {
    {"abort", Lib_abort, 0, 1},    {"abs", Lib_abs, 1, 1},
    {"atexit", Lib_atexit, 1, 1},  {"atoi", Lib_atoi, 1, 1},
    {"atol", Lib_atoi, 1, 1},      {"bsearch", Lib_bsearch, 3, 4},
    {"div", Lib_div, 2, 2},        {"exit", Lib_exit, 1, 1},
    {"getenv", Lib_getenv, 0, 1},  {"putenv", Lib_putenv, 2, 2},
    {"labs", Lib_abs, 1, 1},       {"ldiv", Lib_div, 2, 2},
    {"max", Lib_max, 1, -1},       {"min", Lib_min, 1, -1},
    {"qsort", Lib_qsort, 2, 3},    {"rand", Lib_rand, 0, 0},
    {"srand", Lib_srand, 0, 1},    {"strtol", Lib_strtol, 1, 3},
    {"system", Lib_system, 1, -1}, {"atof", Lib_atof, 1, 1},
    {"strtod", Lib_strtod, 1, 2},  {nullptr, nullptr, 0, 0},
};

}  // namespace

void RegisterUtilitiesLibrary(Context* vekcontext) {
  VekDefineLong(vekcontext, "NULL", 0);
  VekDefineLong(vekcontext, "FALSE", 0);
  VekDefineLong(vekcontext, "TRUE", 1);
  VekDefineLong(vekcontext, "EXIT_FAILURE", 255);
  VekDefineLong(vekcontext, "EXIT_SUCCESS", 0);
  VekDefineLong(vekcontext, "RAND_MAX", kRandMax);
  VekAddLibrary(vekcontext, kUtilitiesFunctions, nullptr, nullptr);
}
