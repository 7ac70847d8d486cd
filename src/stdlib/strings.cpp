// The strings and memory library on views of byte arrays: destinations grow
// to fit, found positions come back as new handles on the searched storage,
// and the destination is returned sharing its storage.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/errors.h"  // ShowFatalError
#include "library/quick_arguments.h"
#include "library/vek_library.h"
#include "stdlib/standard_libraries.h"
#include "values/var.h"

namespace {

// Per-context state: the string strtok is working through.
struct StringsData {
  Var* strtokString;   // a handle of our own, or null
  int32_t strtokNext;  // offset from its view where the scan goes on
  // The delimiters of the last scan and their table, kept while a loop
  // passes the same ones call after call; a longer set is not kept.
  char delimiters[16];
  size_t delimitersLength;
  bool isDelimiter[256];
};

// The kept delimiters start as the empty set, whose table is all false.
void* StringsInit(Context*, void*) { return new StringsData{}; }

void StringsTerm(Context*, void* data) {
  StringsData* strings = static_cast<StringsData*>(data);
  VekDestroyVar(strings->strtokString);
  delete strings;
}

// The optional count argument [k]: negative counts as 0; absent gives
// [absent].
bool ReadCount(Context* vekcontext, uint32_t k, int32_t absent,
               int32_t* count) {
  if (VekFuncVarCount(vekcontext) <= k) {
    *count = absent;
    return true;
  }
  if (!NumericArgument(vekcontext, k, count)) return false;
  if (*count < 0) *count = 0;
  return true;
}

// Prepares a destination: a one-dimensional byte array, optionally a
// string. Null after 1609 or 1610.
Var* PrepareDestination(Context* vekcontext, uint32_t k, bool asString) {
  Var* dest = VekFuncVar(vekcontext, k);
  if (!dest || !VekSetType(vekcontext, dest, kTypeByte, 1)) return nullptr;
  if (asString) VekMarkString(dest);
  return dest;
}

void ReturnDestination(Context* vekcontext, Var* dest) {
  VekReturnVar(vekcontext, dest, VekReturnCopy);
}

// A handle on [var]'s storage at [offset] from its view, or the int 0.
void ReturnPosition(Context* vekcontext, Var* var, int32_t offset) {
  if (offset < 0) {
    VekReturnLong(vekcontext, 0);
    return;
  }
  VekReturnVar(vekcontext, VekOffsetVar(var, offset), VekReturnOwned);
}

int FoldByte(uint8_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// A position found in a text, or -1.
int32_t Found(size_t at) {
  return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

// Quick routines take the handler's usual case: strings the check would
// leave as they are, numbers as they lie, destinations already byte arrays.
bool IsText(const Var* var) { return IsQuickText(var); }

bool IsNumber(Var* var) { return VekPassesAsItLies(var, VekCheckNumeric); }

// A destination the handler changes itself: a string literal it would be
// given a copy of.
bool IsOwnText(const Var* var) { return !var->isLiteral && IsText(var); }

// The length of a text that IsText.
int32_t QuickLengthOf(const Var* var) {
  return static_cast<int32_t>(QuickTextOf(var).size());
}

// A destination VekSetType leaves as it is: a one-dimensional byte array.
bool IsByteDestination(const Var* var) {
  const VarData* data = var->data;
  return data && !var->isLiteral && !IsElementHandle(var) &&
         data->type == kTypeByte && data->dims == 1;
}

// The quick result that hands back [dest] as ReturnDestination does.
VekQuickResult DestinationResult(Var* dest) { return {dest, false, 0, true}; }

// The optional count of quick argument [k], as ReadCount reads it; false
// when it does not lie as a number.
bool QuickCount(Var* const* args, uint32_t argc, uint32_t k, int32_t absent,
                int32_t* count) {
  if (argc <= k) {
    *count = absent;
    return true;
  }
  if (!IsNumber(args[k])) return false;
  *count = std::max(VekGetLong(args[k]), 0);
  return true;
}

// -- Searching -----------------------------------------------------------

// memchr(buf, c [, n]): with two arguments the buffer becomes a string.
void Lib_memchr(Context* vekcontext) {
  const bool counted = VekFuncVarCount(vekcontext) > 2;
  Var* buf = VekFuncVarCheck(vekcontext, 0,
                             counted ? VekCheckByteArray : VekCheckString);
  uint8_t c;
  if (!buf || !NumericArgument(vekcontext, 1, &c)) return;
  ByteRange bytes = ViewBytes(buf);
  int32_t n;
  if (!ReadCount(vekcontext, 2, bytes.size, &n)) return;
  // Never past the array: a count beyond it searches what is there.
  if (n > bytes.size) n = bytes.size;
  const void* found = n ? std::memchr(bytes.data, c, n) : nullptr;
  ReturnPosition(vekcontext, buf,
                 found ? static_cast<const uint8_t*>(found) - bytes.data : -1);
}

// strchr(s, c): the terminator is never found.
void Lib_strchr(Context* vekcontext) {
  Var* s = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  uint8_t c;
  if (!s || !NumericArgument(vekcontext, 1, &c)) return;
  const std::string_view text = TextOf(s);
  ReturnPosition(vekcontext, s,
                 c ? Found(text.find(static_cast<char>(c))) : -1);
}

// strrchr(s, c): the terminator takes part, so a search for 0 finds it.
void Lib_strrchr(Context* vekcontext) {
  Var* s = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  int32_t c;
  if (!s || !NumericArgument(vekcontext, 1, &c)) return;
  const std::string_view text = TextOf(s);
  const char wanted = static_cast<char>(c);
  ReturnPosition(vekcontext, s,
                 wanted ? Found(text.rfind(wanted)) : Found(text.size()));
}

// Marks the bytes of [set] in [member].
void ByteSet(std::string_view set, bool member[256]) {
  std::memset(member, 0, 256);
  for (char c : set) member[static_cast<uint8_t>(c)] = true;
}

// The length of the prefix of [s] whose bytes are in [set] ([inSet]) or
// are not in it.
int32_t SpanOf(std::string_view s, std::string_view set, bool inSet) {
  bool member[256];
  ByteSet(set, member);
  size_t i = 0;
  while (i < s.size() && member[static_cast<uint8_t>(s[i])] == inSet) ++i;
  return static_cast<int32_t>(i);
}

// Checks the two string arguments of the span and search functions.
bool TwoTexts(Context* vekcontext, Var** s, std::string_view* a,
              std::string_view* b) {
  *s = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!*s) return false;
  Var* t = VekFuncVarCheck(vekcontext, 1, VekCheckString);
  if (!t) return false;
  *a = TextOf(*s);
  *b = TextOf(t);
  return true;
}

void Lib_strspn(Context* vekcontext) {
  Var* s;
  std::string_view a, b;
  if (!TwoTexts(vekcontext, &s, &a, &b)) return;
  VekReturnLong(vekcontext, SpanOf(a, b, true));
}

void Lib_strcspn(Context* vekcontext) {
  Var* s;
  std::string_view a, b;
  if (!TwoTexts(vekcontext, &s, &a, &b)) return;
  VekReturnLong(vekcontext, SpanOf(a, b, false));
}

void Lib_strpbrk(Context* vekcontext) {
  Var* s;
  std::string_view a, b;
  if (!TwoTexts(vekcontext, &s, &a, &b)) return;
  const int32_t at = SpanOf(a, b, false);
  ReturnPosition(vekcontext, s, at < static_cast<int32_t>(a.size()) ? at : -1);
}

void Lib_strstr(Context* vekcontext) {
  Var* s;
  std::string_view a, b;
  if (!TwoTexts(vekcontext, &s, &a, &b)) return;
  ReturnPosition(vekcontext, s, Found(a.find(b)));
}

int32_t LengthOf(Var* s) { return static_cast<int32_t>(TextOf(s).size()); }

void Lib_strlen(Context* vekcontext) {
  Var* s = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!s) return;
  VekReturnLong(vekcontext, LengthOf(s));
}

bool Quick_strlen(void*, Var* const* args, uint32_t, VekQuickResult* result) {
  if (!IsText(args[0])) return false;
  *result = {nullptr, false, QuickLengthOf(args[0])};
  return true;
}

// -- Comparing -----------------------------------------------------------

// Compares up to [n] bytes of two ranges as unsigned bytes or, with
// [fold], without ASCII case; with [fold] a zero byte in both also ends the
// comparison. [*ended] tells whether it stopped before [n].
int CompareBytes(const uint8_t* a, const uint8_t* b, int32_t n, bool fold,
                 bool* ended) {
  *ended = false;
  int32_t i = 0;
  // Equal bytes are passed over eight at a time.
  for (; !fold && i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) break;
  }
  for (; i < n; ++i) {
    const int x = fold ? FoldByte(a[i]) : a[i];
    const int y = fold ? FoldByte(b[i]) : b[i];
    if (x != y) return x - y;
    if (fold && a[i] == 0) {
      *ended = true;
      return 0;
    }
  }
  return 0;
}

// Compares the first [n] bytes of [x] and [y], where the end of the shorter
// range reads as one zero byte.
int CompareWithEnds(ByteRange x, ByteRange y, int32_t n, bool fold) {
  const int32_t limit = std::min({n, x.size, y.size});
  bool ended;
  int result = CompareBytes(x.data, y.data, limit, fold, &ended);
  if (result != 0 || ended || limit == n || x.size == y.size) return result;
  return x.size > y.size ? (fold ? FoldByte(x.data[limit]) : x.data[limit])
                         : -(fold ? FoldByte(y.data[limit]) : y.data[limit]);
}

// memcmp and memicmp(a, b [, n])
void CompareMemory(Context* vekcontext, bool fold) {
  Var* a = VekFuncVarCheck(vekcontext, 0, VekCheckByteArray);
  if (!a) return;
  Var* b = VekFuncVarCheck(vekcontext, 1, VekCheckByteArray);
  if (!b) return;
  const ByteRange x = ViewBytes(a);
  const ByteRange y = ViewBytes(b);
  int32_t n;
  if (!ReadCount(vekcontext, 2, std::min(x.size, y.size), &n)) return;
  VekReturnLong(vekcontext, CompareWithEnds(x, y, n, fold));
}

void Lib_memcmp(Context* vekcontext) { CompareMemory(vekcontext, false); }
void Lib_memicmp(Context* vekcontext) { CompareMemory(vekcontext, true); }

ByteRange RangeOf(std::string_view text) {
  return {MutableBytes(text), static_cast<int32_t>(text.size())};
}

// The strcmp family: the texts, at most n bytes when a third argument is
// given; a shorter text compares below a longer one it begins.
int CompareTexts(std::string_view a, std::string_view b, int32_t n, bool fold) {
  return CompareWithEnds(RangeOf(a), RangeOf(b), n, fold);
}

void CompareStrings(Context* vekcontext, bool fold) {
  Var* a = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!a) return;
  Var* b = VekFuncVarCheck(vekcontext, 1, VekCheckString);
  if (!b) return;
  int32_t n;
  if (!ReadCount(vekcontext, 2, INT32_MAX, &n)) return;
  VekReturnLong(vekcontext, CompareTexts(TextOf(a), TextOf(b), n, fold));
}

bool QuickCompare(Var* const* args, uint32_t argc, bool fold,
                  VekQuickResult* result) {
  int32_t n;
  if (!IsText(args[0]) || !IsText(args[1]) ||
      !QuickCount(args, argc, 2, INT32_MAX, &n)) {
    return false;
  }
  *result = {nullptr, false,
             CompareTexts(QuickTextOf(args[0]), QuickTextOf(args[1]), n, fold)};
  return true;
}

void Lib_strcmp(Context* vekcontext) { CompareStrings(vekcontext, false); }
void Lib_stricmp(Context* vekcontext) { CompareStrings(vekcontext, true); }

bool Quick_strcmp(void*, Var* const* args, uint32_t argc,
                  VekQuickResult* result) {
  return QuickCompare(args, argc, false, result);
}

bool Quick_stricmp(void*, Var* const* args, uint32_t argc,
                   VekQuickResult* result) {
  return QuickCompare(args, argc, true, result);
}

// -- Writing -------------------------------------------------------------

// memcpy and memmove(dest, src [, n]): both behave as memmove.
void Lib_memcpy(Context* vekcontext) {
  Var* src = VekFuncVarCheck(vekcontext, 1, VekCheckByteArray);
  if (!src) return;
  const int32_t available = ViewBytes(src).size;
  int32_t n;
  if (!ReadCount(vekcontext, 2, available, &n)) return;
  Var* dest = PrepareDestination(vekcontext, 0, false);
  if (!dest) return;
  // A count beyond the source copies what is there and zeros the rest, as
  // reading past a Vek array would give, without growing the source.
  const int32_t copied = std::min(n, available);
  CopyBytes(dest, 0, src, 0, copied);
  FillBytes(dest, copied, 0, n - copied);
  ReturnDestination(vekcontext, dest);
}

// memset(dest, c [, n])
void Lib_memset(Context* vekcontext) {
  uint8_t c;
  if (!NumericArgument(vekcontext, 1, &c)) return;
  Var* dest = PrepareDestination(vekcontext, 0, false);
  if (!dest) return;
  int32_t n;
  if (!ReadCount(vekcontext, 2, ElementsFromView(dest), &n)) return;
  FillBytes(dest, 0, c, n);
  ReturnDestination(vekcontext, dest);
}

// strcpy(dest, src) and strncpy(dest, src, n): the result is always
// terminated; strncpy pads with zero bytes to n.
// The [n] bytes strcpy writes: the text and its zero byte, one more than an
// int when the text is as long as a view can be.
int64_t CopiedSize(int32_t length) { return int64_t{length} + 1; }

// [n] bytes of [src]'s text of [length] into [dest], the rest zeros.
void CopyText(Var* dest, Var* src, int32_t length, int64_t n) {
  if (n <= 0) return;
  const int32_t copied = static_cast<int32_t>(std::min(int64_t{length}, n - 1));
  CopyBytes(dest, 0, src, 0, copied);
  FillBytes(dest, copied, 0, static_cast<int32_t>(n - copied));
}

void Lib_strcpy(Context* vekcontext) {
  Var* src = VekFuncVarCheck(vekcontext, 1, VekCheckString);
  if (!src) return;
  const int32_t length = LengthOf(src);
  int64_t n = CopiedSize(length);
  if (VekFuncVarCount(vekcontext) > 2) {
    int32_t given;
    if (!ReadCount(vekcontext, 2, 0, &given)) return;
    n = given;
  }
  Var* dest = PrepareDestination(vekcontext, 0, true);
  if (!dest) return;
  CopyText(dest, src, length, n);
  ReturnDestination(vekcontext, dest);
}

bool Quick_strcpy(void*, Var* const* args, uint32_t argc,
                  VekQuickResult* result) {
  Var* dest = args[0];
  Var* src = args[1];
  int32_t given = 0;
  if (!IsText(src) || !QuickCount(args, argc, 2, 0, &given) ||
      !IsByteDestination(dest)) {
    return false;
  }
  const int32_t length = QuickLengthOf(src);
  MarkString(dest->data);
  CopyText(dest, src, length, argc > 2 ? given : CopiedSize(length));
  *result = DestinationResult(dest);
  return true;
}

// Appends the first [count] bytes of [src]'s text at [*pos] of [dest] and a
// zero byte after them.
void AppendText(Var* dest, int32_t* pos, Var* src, int32_t count) {
  if (int64_t{*pos} + count > INT32_MAX) ShowFatalError(kMsgOutOfMemory);
  CopyTerminated(dest, *pos, src, count);
  *pos += count;
}

// strcat(dest, s1, s2, ...): every source is checked before any is added.
void Lib_strcat(Context* vekcontext) {
  const uint32_t count = VekFuncVarCount(vekcontext);
  for (uint32_t k = 0; k < count; ++k) {
    if (!VekFuncVarCheck(vekcontext, k, VekCheckString)) return;
  }
  Var* dest = VekFuncVar(vekcontext, 0);
  int32_t pos = LengthOf(dest);
  for (uint32_t k = 1; k < count; ++k) {
    Var* src = VekFuncVar(vekcontext, k);
    AppendText(dest, &pos, src, LengthOf(src));
  }
  ReturnDestination(vekcontext, dest);
}

bool Quick_strcat(void*, Var* const* args, uint32_t argc,
                  VekQuickResult* result) {
  if (!IsOwnText(args[0])) return false;
  for (uint32_t k = 1; k < argc; ++k) {
    if (!IsText(args[k])) return false;
  }
  Var* dest = args[0];
  int32_t pos = QuickLengthOf(dest);
  for (uint32_t k = 1; k < argc; ++k) {
    // Measured as it is added: a source may be the destination itself.
    Var* src = args[k];
    AppendText(dest, &pos, src,
               IsText(src) ? QuickLengthOf(src) : LengthOf(src));
  }
  *result = DestinationResult(dest);
  return true;
}

// strncat(dest, s, n)
void Lib_strncat(Context* vekcontext) {
  Var* dest = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!dest) return;
  Var* src = VekFuncVarCheck(vekcontext, 1, VekCheckString);
  int32_t n;
  if (!src || !ReadCount(vekcontext, 2, 0, &n)) return;
  int32_t pos = LengthOf(dest);
  AppendText(dest, &pos, src, std::min(LengthOf(src), n));
  ReturnDestination(vekcontext, dest);
}

// strlwr and strupr: the letters of the text, in place.
void ChangeCase(Context* vekcontext, bool upper) {
  Var* s = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!s) return;
  const std::string_view text = TextOf(s);
  uint8_t* bytes = MutableBytes(text);
  const uint8_t from = upper ? 'a' : 'A';
  for (size_t i = 0; i < text.size(); ++i) {
    if (bytes[i] >= from && bytes[i] <= from + 25) bytes[i] ^= 0x20;
  }
  ReturnDestination(vekcontext, s);
}

void Lib_strlwr(Context* vekcontext) { ChangeCase(vekcontext, false); }
void Lib_strupr(Context* vekcontext) { ChangeCase(vekcontext, true); }

void Lib_strerror(Context* vekcontext) {
  int32_t n;
  if (!NumericArgument(vekcontext, 0, &n)) return;
  ReturnNewString(vekcontext, std::strerror(n));
}

// -- strtok --------------------------------------------------------------

// Remembers a handle of our own on [s] and starts a new scan.
void Remember(StringsData* data, Var* s) {
  Var* handle = VekOffsetVar(s, 0);
  VekDestroyVar(data->strtokString);
  data->strtokString = handle;
  data->strtokNext = 0;
}

// Whether [delimiters] holds the kept set: its bytes and the zero byte
// after them are compared as they lie, so that the text is not measured.
bool KeptDelimiters(const StringsData* data, Var* delimiters) {
  const ByteRange bytes = ViewBytes(delimiters);
  const size_t n = data->delimitersLength;
  if (static_cast<size_t>(bytes.size) <= n || bytes.data[n] != 0) return false;
  for (size_t i = 0; i < n; ++i) {
    if (bytes.data[i] != static_cast<uint8_t>(data->delimiters[i])) {
      return false;
    }
  }
  return true;
}

// From [*p], skips the delimiters and then the token after them; [at]
// reads a byte, 0 at the end of the text. The token's start, or -1 when
// the text ends first.
template <typename At>
int32_t ScanToken(At at, const bool* isDelimiter, int32_t* p) {
  int32_t i = *p;
  while (isDelimiter[at(i)]) ++i;  // the zero byte is none
  if (!at(i)) {
    *p = i;
    return -1;
  }
  const int32_t start = i;
  while (at(i) && !isDelimiter[at(i)]) ++i;
  *p = i;
  return start;
}

// The next token of the remembered string: its offset, or -1 when none is
// left (or no string is remembered).
int32_t NextTokenAt(StringsData* data, Var* delimiters) {
  if (!data->strtokString) return -1;
  bool longSet[256];
  bool* isDelimiter = data->isDelimiter;
  if (!KeptDelimiters(data, delimiters)) {
    const std::string_view set = TextOf(delimiters);
    if (set != std::string_view(data->delimiters, data->delimitersLength)) {
      if (set.size() > sizeof data->delimiters) {
        isDelimiter = longSet;
      } else {
        std::memcpy(data->delimiters, set.data(), set.size());
        data->delimitersLength = set.size();
      }
      ByteSet(set, isDelimiter);
      isDelimiter[0] = false;
    }
  }
  const ByteRange bytes = ViewBytes(data->strtokString);
  int32_t p = data->strtokNext;
  int32_t start;
  if (p < bytes.size && bytes.data[bytes.size - 1] == 0) {
    // The zero byte that ends the array ends every scan: no byte is
    // counted against the size.
    start =
        ScanToken([&](int32_t i) { return bytes.data[i]; }, isDelimiter, &p);
  } else {
    // Bytes past the array read as the end of the text.
    start = ScanToken(
        [&](int32_t i) { return i < bytes.size ? bytes.data[i] : uint8_t{0}; },
        isDelimiter, &p);
  }
  if (start >= 0 && p < bytes.size && bytes.data[p]) bytes.data[p++] = 0;
  data->strtokNext = p;
  return start;
}

// A null array or the number 0 goes on with the remembered string;
// anything else must be a string.
bool GoesOn(Var* s) {
  return VekIsNull(s) && (VekDimension(s) != 0 || VekIsNumeric(s));
}

// strtok(s or 0, delimiters)
void Lib_strtok(Context* vekcontext) {
  StringsData* data = static_cast<StringsData*>(VekLibData(vekcontext));
  Var* s = VekFuncVar(vekcontext, 0);
  if (!s) return;
  const bool goOn = GoesOn(s);
  if (!goOn && !VekFuncVarCheck(vekcontext, 0, VekCheckString)) return;
  Var* delimiters = VekFuncVarCheck(vekcontext, 1, VekCheckString);
  if (!delimiters) return;
  if (!goOn) Remember(data, s);
  const int32_t start = NextTokenAt(data, delimiters);
  if (start < 0) {
    VekReturnLong(vekcontext, 0);
    return;
  }
  ReturnPosition(vekcontext, data->strtokString, start);
}

// strtok of strings that need no check's change.
bool Quick_strtok(void* libraryData, Var* const* args, uint32_t,
                  VekQuickResult* result) {
  StringsData* data = static_cast<StringsData*>(libraryData);
  Var* s = args[0];
  const bool goOn = GoesOn(s);
  if ((!goOn && !VekPassesAsItLies(s, VekCheckString)) ||
      !VekPassesAsItLies(args[1], VekCheckString)) {
    return false;
  }
  if (!goOn) Remember(data, s);
  const int32_t start = NextTokenAt(data, args[1]);
  *result = start < 0 ? VekQuickResult{nullptr, false, 0}
                      : VekQuickResult{VekOffsetVar(data->strtokString, start),
                                       true, 0};
  return true;
}

const LibraryFunction kStringsFunctions[] = {
    {"memchr", Lib_memchr, 2, 3},
    {"memcmp", Lib_memcmp, 2, 3, OnlyReads(0, 1)},
    {"memcpy", Lib_memcpy, 2, 3, OnlyReads(1, 1)},
    {"memicmp", Lib_memicmp, 2, 3, OnlyReads(0, 1)},
    {"memmove", Lib_memcpy, 2, 3, OnlyReads(1, 1)},
    {"memset", Lib_memset, 2, 3},
    {"strcat", Lib_strcat, 2, -1, OnlyReads(1, -1), Quick_strcat},
    {"strchr", Lib_strchr, 2, 2},
    {"strcmp", Lib_strcmp, 2, 2, OnlyReads(0, 1), Quick_strcmp},
    {"strcmpi", Lib_stricmp, 2, 2, OnlyReads(0, 1), Quick_stricmp},
    {"strcpy", Lib_strcpy, 2, 2, OnlyReads(1, 1), Quick_strcpy},
    {"strcspn", Lib_strcspn, 2, 2, OnlyReads(0, 1)},
    {"strerror", Lib_strerror, 1, 1},
    {"stricmp", Lib_stricmp, 2, 2, OnlyReads(0, 1), Quick_stricmp},
    {"strlen", Lib_strlen, 1, 1, OnlyReads(0, 0), Quick_strlen},
    {"strlwr", Lib_strlwr, 1, 1},
    {"strncat", Lib_strncat, 3, 3, OnlyReads(1, 1)},
    {"strncmp", Lib_strcmp, 3, 3, OnlyReads(0, 1), Quick_strcmp},
    {"strncmpi", Lib_stricmp, 3, 3, OnlyReads(0, 1), Quick_stricmp},
    {"strncpy", Lib_strcpy, 3, 3, OnlyReads(1, 1), Quick_strcpy},
    {"strnicmp", Lib_stricmp, 3, 3, OnlyReads(0, 1), Quick_stricmp},
    {"strpbrk", Lib_strpbrk, 2, 2, OnlyReads(1, 1)},
    {"strrchr", Lib_strrchr, 2, 2},
    {"strspn", Lib_strspn, 2, 2, OnlyReads(0, 1)},
    {"strstr", Lib_strstr, 2, 2, OnlyReads(1, 1)},
    {"strtok", Lib_strtok, 2, 2, 0, Quick_strtok},
    {"strupr", Lib_strupr, 1, 1},
    {nullptr, nullptr, 0, 0},
};

}  // namespace

void RegisterStringsLibrary(Context* vekcontext) {
  VekAddLibrary(vekcontext, kStringsFunctions, StringsInit, StringsTerm);
}
