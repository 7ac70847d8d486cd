// The printf family: formatting values into one text, and the script
// functions printf, fprintf, sprintf and their va_list forms.
#include "stdlib/format.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "base/errors.h"
#include "library/quick_arguments.h"
#include "library/vek_library.h"
#include "stdlib/value_source.h"

namespace {

// Conversions up to this size are made on the stack.
constexpr size_t kSmallConversion = 128;

// One conversion as the C library is asked for it: the width and the
// precision always travel as int arguments (a '*' each).
struct Conversion {
  bool minus = false, plus = false, space = false, hash = false, zero = false;
  bool hasWidth = false;
  bool hasPrecision = false;
  int width = 0;
  int precision = 0;
  char letter = 0;
};

// Appends snprintf's text of [conversion] with [args].
template <typename... T>
bool Append(std::string* out, const char* conversion, T... args) {
  char small[kSmallConversion];
  const int n = snprintf(small, sizeof small, conversion, args...);
  if (n < 0) return false;
  if (static_cast<size_t>(n) < sizeof small) {
    out->append(small, static_cast<size_t>(n));
    return true;
  }
  const size_t old = out->size();
  out->resize(old + static_cast<size_t>(n));
  snprintf(out->data() + old, static_cast<size_t>(n) + 1, conversion, args...);
  return true;
}

template <typename T>
bool AppendAsked(std::string* out, const Conversion& c, T value) {
  char conversion[16];
  char* p = conversion;
  *p++ = '%';
  if (c.minus) *p++ = '-';
  if (c.plus) *p++ = '+';
  if (c.space) *p++ = ' ';
  if (c.hash) *p++ = '#';
  if (c.zero) *p++ = '0';
  if (c.hasWidth) *p++ = '*';
  if (c.hasPrecision) {
    *p++ = '.';
    *p++ = '*';
  }
  *p++ = c.letter;
  *p = '\0';
  if (c.hasWidth && c.hasPrecision) {
    return Append(out, conversion, c.width, c.precision, value);
  }
  if (c.hasWidth) return Append(out, conversion, c.width, value);
  if (c.hasPrecision) return Append(out, conversion, c.precision, value);
  return Append(out, conversion, value);
}

// Widths and precisions up to this are left to the C library; beyond it
// some libraries size a stack buffer from them or fail, so the padding is
// added here, on the heap, as the C rules place it.
constexpr int kMaxAsked = 4096;

bool IsIntegerLetter(char letter) { return strchr("diouxX", letter); }

// Where the digits of a number's text begin: after its sign and, for the
// '#' of x and X, its 0x.
size_t DigitsStart(const std::string& body, const Conversion& c) {
  size_t start = !body.empty() && strchr("+- ", body[0]) ? 1 : 0;
  if (c.hash && (c.letter == 'x' || c.letter == 'X') &&
      body.compare(start, 1, "0") == 0 && body.size() > start + 1 &&
      (body[start + 1] == 'x' || body[start + 1] == 'X')) {
    start += 2;
  }
  return start;
}

template <typename T>
bool AppendBounded(std::string* out, const Conversion& c, T value) {
  const bool integer = IsIntegerLetter(c.letter);
  const bool real = strchr("eEfgG", c.letter) != nullptr;
  int64_t width = c.hasWidth ? c.width : 0;
  bool left = c.minus;
  if (width < 0) {
    left = true;
    width = -width;
  }
  Conversion inner = c;
  inner.hasWidth = false;
  inner.minus = false;
  inner.zero = false;
  int64_t digits = 0;    // an integer's precision: its least count of digits
  int64_t zeros = 0;     // zeros to add after the sign or before an exponent
  int64_t fraction = 0;  // of them, a real's digits beyond what is asked
  if ((integer || real) && c.hasPrecision && c.precision > kMaxAsked) {
    if (integer) {
      inner.hasPrecision = false;
      digits = c.precision;
    } else {
      inner.precision = kMaxAsked;
      // A double's exact digits end well before that: the rest are zeros,
      // which %g drops unless '#' keeps them.
      if ((c.letter != 'g' && c.letter != 'G') || c.hash)
        fraction = zeros = c.precision - kMaxAsked;
    }
  }
  std::string body;
  if (!AppendAsked(&body, inner, value)) return false;
  bool finite = true;
  if constexpr (std::is_floating_point_v<T>) finite = std::isfinite(value);
  if (!finite) fraction = zeros = 0;
  size_t start = DigitsStart(body, c);
  if (digits > static_cast<int64_t>(body.size() - start))
    zeros = digits - static_cast<int64_t>(body.size() - start);
  // The zero flag fills the width with zeros after the sign; an integer
  // with a precision, and inf and nan, fill it with blanks.
  const bool zeroFill =
      c.zero && !left && finite && (real || (integer && !c.hasPrecision));
  int64_t fill = width - static_cast<int64_t>(body.size()) - zeros;
  if (fill < 0) fill = 0;
  const int64_t total =
      static_cast<int64_t>(out->size() + body.size()) + zeros + fill;
  if (total > INT_MAX) return false;  // its length would not fit the result
  if (zeroFill) {
    zeros += fill;
    fill = 0;
  }
  // Integer zeros and fill zeros go after the sign; a real's own extra
  // digits go before its exponent.
  size_t at = start;
  if (real && digits == 0 && !zeroFill) {
    const size_t e = body.find_first_of("eE");
    at = e == std::string::npos ? body.size() : e;
  } else if (real && zeroFill && fraction > 0) {
    // Both: the fraction's zeros before the exponent, the fill after the
    // sign. A %g without '#' has no such zeros, only the fill.
    const size_t e = body.find_first_of("eE");
    body.insert(e == std::string::npos ? body.size() : e,
                static_cast<size_t>(fraction), '0');
    zeros -= fraction;
  }
  if (!left) out->append(static_cast<size_t>(fill), ' ');
  out->append(body, 0, at);
  out->append(static_cast<size_t>(zeros), '0');
  out->append(body, at, std::string::npos);
  if (left) out->append(static_cast<size_t>(fill), ' ');
  return true;
}

template <typename T>
bool AppendConversion(std::string* out, const Conversion& c, T value) {
  const bool hugeWidth =
      c.hasWidth && (c.width > kMaxAsked || c.width < -kMaxAsked);
  const bool hugePrecision = c.hasPrecision && c.precision > kMaxAsked &&
                             c.letter != 's' && c.letter != 'c';
  if (hugeWidth || hugePrecision) return AppendBounded(out, c, value);
  return AppendAsked(out, c, value);
}

// No flags, width or precision: the text is known without asking the C
// library.
bool IsPlain(const Conversion& c) {
  return !(c.minus || c.plus || c.space || c.hash || c.zero || c.hasWidth ||
           c.hasPrecision);
}

void AppendDecimal(std::string* out, int value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out->append(digits, static_cast<size_t>(end - digits));
}

// Decimal digits at [*i]; false when the number leaves the int range.
bool ReadNumber(const char* format, size_t length, size_t* i, int* value) {
  int64_t n = 0;
  while (*i < length && format[*i] >= '0' && format[*i] <= '9') {
    n = n * 10 + (format[(*i)++] - '0');
    if (n > INT_MAX) return false;
  }
  *value = static_cast<int>(n);
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A '*' width or precision: the next value, read as int.
bool TakeStar(ValueSource* source, int* value) {
  Var* v = TakeValue(source, VekCheckNumeric);
  if (!v) return false;
  *value = VekGetLong(v);
  return true;
}

// Reads flags, width and precision after the '%' at [*i], leaving [*i] at
// the conversion letter (or the end).
FormatResult ReadConversion(const char* format, size_t length, size_t* i,
                            ValueSource* source, Conversion* c) {
  for (; *i < length; ++*i) {
    const char f = format[*i];
    if (f == '-') {
      c->minus = true;
    } else if (f == '+') {
      c->plus = true;
    } else if (f == ' ') {
      c->space = true;
    } else if (f == '#') {
      c->hash = true;
    } else {
      break;
    }
  }
  if (*i < length && format[*i] == '*') {
    ++*i;
    c->hasWidth = true;
    if (!TakeStar(source, &c->width)) return FormatResult::kError;
  } else if (*i < length && IsDigit(format[*i])) {
    c->zero = format[*i] == '0';
    if (!ReadNumber(format, length, i, &c->width)) return FormatResult::kFailed;
    c->hasWidth = c->width != 0;
  }
  if (*i < length && format[*i] == '.') {
    ++*i;
    c->hasPrecision = true;
    if (*i < length && format[*i] == '*') {
      ++*i;
      if (!TakeStar(source, &c->precision)) return FormatResult::kError;
    } else if (!ReadNumber(format, length, i, &c->precision)) {
      return FormatResult::kFailed;
    }
  }
  return FormatResult::kOk;
}

// Some C libraries (mingw's among them) print a blank for %u with the
// space flag and nothing for %#.0o of 0, against the C rules. An unsigned
// conversion is therefore asked in the equivalent form every library prints
// alike: without the sign flags, which do nothing there, and with the
// precision 1 that the '#' of %o gives a zero.
void AskPortably(Conversion* c, unsigned n) {
  c->plus = false;
  c->space = false;
  if (c->letter == 'o' && c->hash && n == 0 && c->hasPrecision &&
      c->precision == 0) {
    c->precision = 1;
  }
}

// The check a letter's value passes, or 0 for a letter that is none.
int CheckFor(char letter) {
  switch (letter) {
    case 's':
      return VekCheckString;
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
    case 'c':
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
      return VekCheckNumeric;
    default:
      return 0;
  }
}

// The text of a conversion without flags, width or precision of [v],
// which passed its letter's check: false for a letter that needs the C
// library.
bool AppendPlain(char letter, Var* v, std::string* out) {
  switch (letter) {
    case 'd':
    case 'i':
      AppendDecimal(out, static_cast<int>(VekGetLong(v)));
      return true;
    case 'c':
      out->push_back(static_cast<char>(VekGetByte(v)));
      return true;
    case 's': {
      // The bytes need no terminator: the precision bounds what is read.
      const std::string_view text = TextOf(v);
      if (text.size() >= INT_MAX) return false;
      out->append(text);
      return true;
    }
    default:
      return false;
  }
}

// AppendPlain's usual cases read in line: an int or byte for %d, %i and
// %c, a string for %s. False, nothing appended, for any other.
bool AppendQuickly(char letter, const Var* v, std::string* out) {
  int32_t n;
  switch (letter) {
    case 'd':
    case 'i':
      if (!QuickInt(v, &n)) return false;
      AppendDecimal(out, n);
      return true;
    case 'c':
      if (!QuickInt(v, &n)) return false;
      out->push_back(static_cast<char>(static_cast<uint8_t>(n)));
      return true;
    case 's':
      // A quick text is shorter than an int: its storage is no longer.
      if (!IsQuickText(v)) return false;
      out->append(QuickTextOf(v));
      return true;
    default:
      return false;
  }
}

FormatResult FormatOne(Conversion* c, ValueSource* source, std::string* out) {
  const int check = CheckFor(c->letter);
  if (!check) {
    VekLibErrorPrintf(source->context, MessageText(kMsgUnknownPrintfType),
                      c->letter);
    return FormatResult::kError;
  }
  Var* v = TakeValue(source, check);
  if (!v) return FormatResult::kError;
  if (IsPlain(*c) && AppendPlain(c->letter, v, out)) return FormatResult::kOk;
  bool ok = true;
  switch (c->letter) {
    case 'd':
    case 'i':
      ok = AppendConversion(out, *c, static_cast<int>(VekGetLong(v)));
      break;
    case 'o':
    case 'u':
    case 'x':
    case 'X': {
      const unsigned n = static_cast<unsigned>(VekGetLong(v));
      AskPortably(c, n);
      ok = AppendConversion(out, *c, n);
      break;
    }
    case 'c':
      ok = AppendConversion(out, *c, static_cast<int>(VekGetByte(v)));
      break;
    case 's': {
      const std::string_view text = TextOf(v);
      const size_t limit = c->hasPrecision && c->precision >= 0
                               ? static_cast<size_t>(c->precision)
                               : SIZE_MAX;
      c->precision = static_cast<int>(std::min(text.size(), limit));
      c->hasPrecision = true;
      ok = AppendConversion(out, *c, text.data() ? text.data() : "");
      break;
    }
    default:
      ok = AppendConversion(out, *c, VekGetFloat(v));
      break;
  }
  return ok ? FormatResult::kOk : FormatResult::kFailed;
}

// Appends the text of [format] from [i] up to the next '%' or the end,
// and returns where it stopped.
size_t AppendLiteralRun(const char* format, size_t i, size_t length,
                        std::string* out) {
  const char* percent =
      static_cast<const char*>(memchr(format + i, '%', length - i));
  const size_t end = percent ? static_cast<size_t>(percent - format) : length;
  out->append(format + i, end - i);
  return end;
}

}  // namespace

bool FormatPlainly(const char* format, size_t length, Var* const* values,
                   uint32_t count, std::string* out) {
  out->clear();
  uint32_t used = 0;
  size_t i = 0;
  while (i < length) {
    const size_t end = AppendLiteralRun(format, i, length, out);
    if (end == length) break;
    if (end + 1 == length) return false;
    const char letter = format[end + 1];
    i = end + 2;
    if (letter == '%') {
      out->push_back('%');
      continue;
    }
    if (used == count) return false;
    // A letter AppendPlain has no text for declines there.
    Var* v = values[used++];
    if (AppendQuickly(letter, v, out)) continue;
    const int check = CheckFor(letter);
    if (!check || !VekPassesAsItLies(v, check) ||
        !AppendPlain(letter, v, out)) {
      return false;
    }
  }
  return used == count;
}

FormatResult FormatValues(const char* format, size_t length,
                          ValueSource* source, std::string* out) {
  out->clear();
  size_t i = 0;
  while (i < length) {
    i = AppendLiteralRun(format, i, length, out);
    if (i == length) break;
    if (i + 1 < length && format[i + 1] == '%') {
      out->push_back('%');
      i += 2;
      continue;
    }
    ++i;
    Conversion c;
    const FormatResult read = ReadConversion(format, length, &i, source, &c);
    if (read != FormatResult::kOk) return read;
    // A format that ends inside a conversion names the '%' it began with.
    c.letter = i < length ? format[i++] : '%';
    const FormatResult one = FormatOne(&c, source, out);
    if (one != FormatResult::kOk) return one;
  }
  return FormatResult::kOk;
}
