// Literal text to values: numbers, number lists, strings and characters.
// Reading never goes past the given length nor past a zero byte: every
// look-ahead is one character beyond one already seen to be non-zero.
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "values/array_span.h"
#include "values/var.h"

namespace {

class Text {
 public:
  Text(const char* text, size_t length) : text_(text), length_(length) {}
  char At(size_t i) const { return i < length_ ? text_[i] : '\0'; }
  const char* Ptr(size_t i) const { return text_ + i; }

 private:
  const char* text_;
  size_t length_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOctal(char c) { return c >= '0' && c <= '7'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

size_t SkipBlanks(const Text& t, size_t i) {
  while (IsBlank(t.At(i))) ++i;
  return i;
}

// The integer reading (strtol in base 0 on a 32-bit long, but 0x takes up
// to 32 hex digits modulo 2^32). Returns the characters consumed.
size_t ParseInteger(const Text& t, size_t i, int32_t* out) {
  const size_t start = i;
  bool negative = false;
  if (t.At(i) == '+' || t.At(i) == '-') negative = t.At(i++) == '-';
  if (t.At(i) == '0' && (t.At(i + 1) == 'x' || t.At(i + 1) == 'X')) {
    size_t j = i + 2;
    uint32_t value = 0;
    int digits = 0;
    while (digits < 32 && HexValue(t.At(j)) >= 0) {
      value = value * 16 + static_cast<uint32_t>(HexValue(t.At(j)));
      ++j;
      ++digits;
    }
    if (digits == 0) return 0;
    *out = static_cast<int32_t>(negative ? 0u - value : value);
    return j - start;
  }
  if (!IsDigit(t.At(i))) return 0;
  const int base = t.At(i) == '0' ? 8 : 10;
  int64_t value = 0;
  constexpr int64_t kSaturated = int64_t{1} << 40;
  while (base == 8 ? IsOctal(t.At(i)) : IsDigit(t.At(i))) {
    value = value * base + (t.At(i) - '0');
    if (value > kSaturated) value = kSaturated;
    ++i;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  *out = static_cast<int32_t>(value);
  return i - start;
}

// The floating-point reading, decimal forms only (strtod without hex,
// infinity and NaN). Returns the characters consumed.
size_t ParseFloat(const Text& t, size_t i, double* out) {
  const size_t start = i;
  if (t.At(i) == '+' || t.At(i) == '-') ++i;
  size_t digits = 0;
  while (IsDigit(t.At(i))) ++i, ++digits;
  if (t.At(i) == '.') {
    ++i;
    while (IsDigit(t.At(i))) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (t.At(i) == 'e' || t.At(i) == 'E') {
    size_t j = i + 1;
    if (t.At(j) == '+' || t.At(j) == '-') ++j;
    if (IsDigit(t.At(j))) {
      while (IsDigit(t.At(j))) ++j;
      i = j;
    }
  }
  const char* first = t.Ptr(start);
  if (*first == '+') ++first;
  double value = 0;
  auto result = std::from_chars(first, t.Ptr(i), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Overflow or underflow: what strtod gives (infinity or zero).
    std::string copy(first, t.Ptr(i));
    value = std::strtod(copy.c_str(), nullptr);
  }
  *out = value;
  return i - start;
}

// A number at [i] into [result] (made an int or float scalar); returns the
// characters consumed, 0 when there is no number.
size_t ParseNumber(const Text& t, size_t i, Var* result) {
  int32_t integer = 0;
  double real = 0;
  size_t intLength = ParseInteger(t, i, &integer);
  // The float reading can only be longer when the integer is followed by
  // what continues a decimal number (hex integers always win).
  const char next = t.At(i + intLength);
  const bool hex = intLength > 2 && (t.At(i + 1) == 'x' || t.At(i + 1) == 'X' ||
                                     t.At(i + 2) == 'x' || t.At(i + 2) == 'X');
  if (intLength > 0 &&
      (hex || !(IsDigit(next) || next == '.' || next == 'e' || next == 'E'))) {
    NewIntVar(result, integer);
    return intLength;
  }
  size_t floatLength = ParseFloat(t, i, &real);
  if (intLength == 0 && floatLength == 0) return 0;
  if (floatLength > intLength) {
    InitVar(result, kTypeFloat, 0);
    result->data->value.f = real;
    return floatLength;
  }
  NewIntVar(result, integer);
  return intLength;
}

// { number, number, ... } as an int array that turns into a float array
// at the first element that needs one. Returns the characters consumed.
size_t ParseNumberList(const Text& t, size_t i, Var* result) {
  const size_t start = i++;
  InitVar(result, kTypeInt, 1);
  bool isFloat = false;
  Var number{};
  for (int32_t k = 0;; ++k) {
    i = SkipBlanks(t, i);
    size_t length = ParseNumber(t, i, &number);
    if (length == 0) break;
    i += length;
    if (number.data->type == kTypeFloat && !isFloat) {
      Var floats{};
      InitVar(&floats, kTypeFloat, 1);
      for (int32_t j = 0; j < k; ++j) {
        SetFloatElement(&floats, j, GetIntElement(result, j));
      }
      ShareVar(result, &floats);
      ClearVar(&floats);
      isFloat = true;
    }
    if (isFloat) {
      SetFloatElement(result, k, GetFloat(&number));
    } else {
      SetIntElement(result, k, GetInt(&number));
    }
    i = SkipBlanks(t, i);
    char c = t.At(i++);
    if (c == '}') {
      ClearVar(&number);
      return i - start;
    }
    if (c != ',') break;
  }
  ClearVar(&number);
  ClearVar(result);
  return 0;
}

// Decodes the quoted text opening at [i] into [out] (may be null to
// measure). Returns the byte count and the characters consumed, or -1
// when the closing quote is missing.
int64_t DecodeQuoted(const Text& t, size_t i, uint8_t* out, size_t* consumed) {
  const char quote = t.At(i);
  const size_t start = i++;
  int64_t n = 0;
  for (;;) {
    const char c = t.At(i);
    if (c == '\0') return -1;
    if (c == quote) {
      *consumed = i + 1 - start;
      return n;
    }
    int value = static_cast<uint8_t>(c);
    ++i;
    if (c == '\\' && quote != '`') {
      const char e = t.At(i++);
      switch (e) {
        case '\0':
          return -1;
        case 'a':
          value = 7;
          break;
        case 'b':
          value = 8;
          break;
        case 'f':
          value = 12;
          break;
        case 'n':
          value = 10;
          break;
        case 'r':
          value = 13;
          break;
        case 't':
          value = 9;
          break;
        case 'v':
          value = 11;
          break;
        case 'x':
        case 'X':
          value = 0;
          for (int k = 0; k < 2 && HexValue(t.At(i)) >= 0; ++k) {
            value = value * 16 + HexValue(t.At(i++));
          }
          break;
        default:
          if (!IsOctal(e)) {
            value = static_cast<uint8_t>(e);
            break;
          }
          value = e - '0';
          for (int k = 1; k < 3 && IsOctal(t.At(i)); ++k) {
            int next = value * 8 + (t.At(i) - '0');
            if (next > 255) {
              // Too big: the escape is 0 and this digit stays a character.
              value = 0;
              break;
            }
            value = next;
            ++i;
          }
          break;
      }
    }
    if (out) out[n] = static_cast<uint8_t>(value);
    ++n;
  }
}

// A string or character literal at [i]. Returns the characters consumed.
size_t ParseQuoted(const Text& t, size_t i, Var* result) {
  const char quote = t.At(i);
  size_t consumed = 0;
  const int64_t n = DecodeQuoted(t, i, nullptr, &consumed);
  if (n < 0 || n > INT32_MAX - 1) return 0;
  if (quote == '\'') {
    if (n == 0) return 0;
    if (n == 1) {
      uint8_t byte = 0;
      DecodeQuoted(t, i, &byte, &consumed);
      InitVar(result, kTypeByte, 0);
      result->data->value.b = byte;
      return consumed;
    }
  }
  const bool isString = quote != '\'';
  InitVar(result, kTypeByte, 1);
  VarData* data = result->data;
  Ensure(data, 0, static_cast<uint32_t>(n + (isString ? 1 : 0)), false);
  DecodeQuoted(t, i, static_cast<uint8_t*>(data->value.buffer), &consumed);
  data->isString = isString ? 1 : 0;
  return consumed;
}

}  // namespace

bool ParseLiteralN(Var* var, Context* context, const char* text, size_t length,
                   bool wholeText, const char** end) {
  Text t(text, length);
  size_t i = SkipBlanks(t, 0);
  Var value{};
  size_t consumed = 0;
  const char c = t.At(i);
  if (c == '"' || c == '\'' || c == '`') {
    consumed = ParseQuoted(t, i, &value);
  } else if (c == '{') {
    consumed = ParseNumberList(t, i, &value);
  } else {
    consumed = ParseNumber(t, i, &value);
  }
  bool ok = consumed != 0 && !(wholeText && t.At(i + consumed) != '\0');
  if (ok && !var->data) {
    // An empty handle would take the value's storage through Assign too.
    var->data = value.data;
    value.data = nullptr;
  } else if (ok) {
    ok = Assign(var, context, &value);
  }
  ClearVar(&value);
  if (end) *end = ok ? text + i + consumed : text;
  return ok;
}

bool ParseLiteral(Var* var, Context* context, const char* text, bool wholeText,
                  const char** end) {
  return ParseLiteralN(var, context, text, SIZE_MAX, wholeText, end);
}
