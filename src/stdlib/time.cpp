// The time library: clock, calendar time, and the conversions between
// struct tm and script structures with the nine tm_ members.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "library/vek_library.h"
#include "stdlib/standard_libraries.h"
#include "values/var.h"

namespace {

constexpr int32_t kClocksPerSecond = 100;
constexpr int32_t kStrftimeDefaultMax = 1000;
// No formatted time comes near this; a larger max never buys more.
constexpr size_t kStrftimeBufferLimit = 1 << 20;

// Milliseconds of a steady clock, modulo 2^32: elapsed times up to 49
// days come out right from the difference. A steady clock counts elapsed
// time on every build (the host C library's clock() counts processor time
// only).
uint32_t SteadyMilliseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// The library data is the registration time itself, so nothing needs
// freeing.
void* TimeInit(Context*, void*) {
  return reinterpret_cast<void*>(uintptr_t{SteadyMilliseconds()});
}

// clock(): hundredths of a second since the library was registered in this
// context.
void Lib_clock(Context* vekcontext) {
  const uint32_t start = static_cast<uint32_t>(
      reinterpret_cast<uintptr_t>(VekLibData(vekcontext)));
  const uint32_t elapsed = SteadyMilliseconds() - start;
  VekReturnLong(vekcontext,
                static_cast<int32_t>(elapsed / (1000 / kClocksPerSecond)));
}

// time([variable])
void Lib_time(Context* vekcontext) {
  const int32_t now = static_cast<int32_t>(std::time(nullptr));
  if (VekFuncVarCount(vekcontext) > 0) {
    Var* out = VekFuncVar(vekcontext, 0);
    if (!out) return;
    Var* value = VekCreateLong(now);
    const bool ok = VekAssign(vekcontext, out, value);
    VekDestroyVar(value);
    if (!ok) return;
  }
  VekReturnLong(vekcontext, now);
}

// difftime(t1, t0)
void Lib_difftime(Context* vekcontext) {
  Var* t1 = VekFuncVarCheck(vekcontext, 0, VekCheckNumeric);
  if (!t1) return;
  Var* t0 = VekFuncVarCheck(vekcontext, 1, VekCheckNumeric);
  if (!t0) return;
  VekReturnFloat(vekcontext,
                 std::difftime(static_cast<std::time_t>(VekGetLong(t1)),
                               static_cast<std::time_t>(VekGetLong(t0))));
}

// ORDER TM: the members of a time structure, as in struct tm.
const char* const kTmMembers[9] = {"tm_sec",  "tm_min",  "tm_hour",
                                   "tm_mday", "tm_mon",  "tm_year",
                                   "tm_wday", "tm_yday", "tm_isdst"};

int* TmField(std::tm* tm, int i) {
  int* fields[9] = {&tm->tm_sec,  &tm->tm_min,  &tm->tm_hour,
                    &tm->tm_mday, &tm->tm_mon,  &tm->tm_year,
                    &tm->tm_wday, &tm->tm_yday, &tm->tm_isdst};
  return fields[i];
}

// A missing (or non-numeric) member counts as 0, tm_isdst as -1.
std::tm ReadTm(Var* structure) {
  std::tm tm{};
  MemberList* members = VekStructMembers(structure);
  for (int i = 0; i < 9; ++i) {
    Var* m = VekStructMember(members, kTmMembers[i], false, 0, 0);
    const bool numeric = m && VekIsNumeric(m) && VekDimension(m) == 0;
    *TmField(&tm, i) = numeric ? VekGetLong(m) : (i == 8 ? -1 : 0);
  }
  return tm;
}

// Writes the nine members, creating missing ones as ints in order. False
// after 1609 or 1610.
bool WriteTm(Context* vekcontext, Var* structure, std::tm* tm) {
  MemberList* members = VekStructMembers(structure);
  for (int i = 0; i < 9; ++i) {
    Var* m = VekStructMember(members, kTmMembers[i], true, kTypeInt, 0);
    const bool numeric = VekIsNumeric(m) && VekDimension(m) == 0;
    if (!numeric && !VekSetType(vekcontext, m, kTypeInt, 0)) return false;
    VekPutLong(m, *TmField(tm, i));
  }
  return true;
}

// asctime's text, made here because the C library's may overrun its
// buffer or fail for values outside the usual ranges.
std::string AsciiTime(const std::tm& tm) {
  static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed",
                                   "Thu", "Fri", "Sat"};
  static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char* day =
      tm.tm_wday >= 0 && tm.tm_wday < 7 ? kDays[tm.tm_wday] : "???";
  const char* month =
      tm.tm_mon >= 0 && tm.tm_mon < 12 ? kMonths[tm.tm_mon] : "???";
  char text[96];
  const std::string year = std::to_string(1900LL + tm.tm_year);
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %s\n", day,
                month, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                year.c_str());
  return text;
}

// The time argument: an int (VekCheckLong).
bool ReadTime(Context* vekcontext, std::time_t* t) {
  Var* var = VekFuncVarCheck(vekcontext, 0, VekCheckLong);
  if (!var) return false;
  *t = static_cast<std::time_t>(VekGetLong(var));
  return true;
}

// A time the C library cannot convert gives the int 0, as its null
// pointer.
void ReturnConverted(Context* vekcontext, const std::tm* tm, bool asText) {
  if (!tm) {
    VekReturnLong(vekcontext, 0);
    return;
  }
  if (asText) {
    ReturnNewString(vekcontext, AsciiTime(*tm));
    return;
  }
  std::tm copy = *tm;
  Var* structure = VekCreateVar(kTypeStruct, 0);
  WriteTm(vekcontext, structure, &copy);
  VekReturnVar(vekcontext, structure, VekReturnOwned);
}

void Lib_ctime(Context* vekcontext) {
  std::time_t t;
  if (ReadTime(vekcontext, &t)) {
    ReturnConverted(vekcontext, std::localtime(&t), true);
  }
}

void Lib_gmtime(Context* vekcontext) {
  std::time_t t;
  if (ReadTime(vekcontext, &t)) {
    ReturnConverted(vekcontext, std::gmtime(&t), false);
  }
}

void Lib_localtime(Context* vekcontext) {
  std::time_t t;
  if (ReadTime(vekcontext, &t)) {
    ReturnConverted(vekcontext, std::localtime(&t), false);
  }
}

void Lib_asctime(Context* vekcontext) {
  Var* structure = VekFuncVarCheck(vekcontext, 0, VekCheckStruct);
  if (!structure) return;
  ReturnNewString(vekcontext, AsciiTime(ReadTm(structure)));
}

// mktime(tm): the structure is normalised in place.
void Lib_mktime(Context* vekcontext) {
  Var* structure = VekFuncVarCheck(vekcontext, 0, VekCheckStruct);
  if (!structure) return;
  std::tm tm = ReadTm(structure);
  const std::time_t t = std::mktime(&tm);
  if (!WriteTm(vekcontext, structure, &tm)) return;
  VekReturnLong(vekcontext, static_cast<int32_t>(t));
}

// The text of [format] for [tm] if it fits in [max] bytes with its zero
// byte; false when it does not. The buffer grows only as far as the text
// needs, so a large max costs nothing.
bool FormatTime(std::string_view format, const std::tm& tm, int32_t max,
                std::string* text) {
  text->clear();
  if (max <= 0) return false;
  if (format.empty()) return true;
  const std::string terminated(format);
  std::vector<char> buffer;
  for (size_t size = 256;; size *= 2) {
    size = std::min<size_t>(size, static_cast<size_t>(max));
    buffer.resize(size);
    const size_t length =
        std::strftime(buffer.data(), size, terminated.c_str(), &tm);
    if (length) {
      text->assign(buffer.data(), length);
      return true;
    }
    if (size == static_cast<size_t>(max) || size >= kStrftimeBufferLimit) {
      return false;
    }
  }
}

// strftime(dest, [max,] format, tm)
void Lib_strftime(Context* vekcontext) {
  const bool sized = VekFuncVarCount(vekcontext) > 3;
  int32_t max = kStrftimeDefaultMax;
  if (sized) {
    Var* size = VekFuncVarCheck(vekcontext, 1, VekCheckNumeric);
    if (!size) return;
    max = VekGetLong(size);
  }
  Var* format = VekFuncVarCheck(vekcontext, sized ? 2 : 1, VekCheckString);
  if (!format) return;
  Var* structure = VekFuncVarCheck(vekcontext, sized ? 3 : 2, VekCheckStruct);
  if (!structure) return;
  Var* dest = VekFuncVar(vekcontext, 0);
  if (!dest || !VekSetType(vekcontext, dest, kTypeByte, 1)) return;
  VekMarkString(dest);
  std::string text;
  // Text that does not fit leaves an empty string.
  const bool fits = FormatTime(TextOf(format), ReadTm(structure), max, &text);
  VekPutBytes(dest, text.data(), 0, static_cast<uint32_t>(text.size()));
  VekPutByteAt(dest, 0, static_cast<int32_t>(text.size()));
  VekReturnLong(vekcontext, fits ? static_cast<int32_t>(text.size()) : 0);
}

const LibraryFunction kTimeFunctions[] = {
    {"clock", Lib_clock, 0, 0},       {"difftime", Lib_difftime, 2, 2},
    {"mktime", Lib_mktime, 1, 1},     {"time", Lib_time, 0, 1},
    {"asctime", Lib_asctime, 1, 1},   {"ctime", Lib_ctime, 1, 1},
    {"gmtime", Lib_gmtime, 1, 1},     {"localtime", Lib_localtime, 1, 1},
    {"strftime", Lib_strftime, 3, 4}, {nullptr, nullptr, 0, 0},
};

}  // namespace

void RegisterTimeLibrary(Context* vekcontext) {
  VekDefineLong(vekcontext, "CLOCKS_PER_SEC", kClocksPerSecond);
  VekAddLibrary(vekcontext, kTimeFunctions, TimeInit, nullptr);
}
