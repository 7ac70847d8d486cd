// The character-class library: class tests through a 257-entry table (entry
// 0 for end-of-file) that returns the class bits themselves, and the
// case and ASCII conversions.
#include <array>

#include "library/vek_library.h"
#include "stdlib/standard_libraries.h"

namespace {

// ORDER CLASS: the bits of a table entry.
enum ClassBit : uint8_t {
  // Each class has a bit of its own, so masks combine with | and all eight fit one byte. Scripts
  // see these values: isdigit of '7' gives 32, not 1.
  kControl = 1,
  kSpace = 2,
  kPunctuation = 4,
  kPrintable = 8,
  kHexDigit = 16,
  kDigit = 32,
  kUpper = 64,
  kLower = 128,
};

// Several bits can be set at once: 'A' gets 8 + 16 + 64 = 88, a tab 1 + 2 = 3. A negative [c]
// would count as a control character, so the table is built from 0 up.
constexpr uint8_t ClassOf(int c) {
  uint8_t bits = 0;
  const bool digit = c >= '0' && c <= '9';
  const bool upper = c >= 'A' && c <= 'Z';
  const bool lower = c >= 'a' && c <= 'z';
  if (c <= 31 || c == 127) bits |= kControl;
  if ((c >= 9 && c <= 13) || c == ' ') bits |= kSpace;
  if (c >= 33 && c <= 126 && !digit && !upper && !lower) bits |= kPunctuation;
  if (c >= 32 && c <= 126) bits |= kPrintable;
  if (digit || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) {
    bits |= kHexDigit;
  }
  if (digit) bits |= kDigit;
  if (upper) bits |= kUpper;
  if (lower) bits |= kLower;
  return bits;
}

// Only ASCII belongs to classes: 128 to 255 and end-of-file have no bits.
constexpr std::array<uint8_t, 257> MakeClassTable() {
  std::array<uint8_t, 257> table{};
  // Shifted by one to leave entry 0 for end-of-file: 'A' (65) lands in entry 66.
  for (int c = 0; c < 128; ++c) table[c + 1] = ClassOf(c);
  return table;
}

constexpr std::array<uint8_t, 257> kClassTable = MakeClassTable();

// False means there is no character to work on; the callers then return without setting a result.
bool ReadCharacter(Context* vekcontext, int32_t* c) {
  return NumericArgument(vekcontext, 0, c);
}

// The low 8 bits plus 1, modulo 256: -1 and 255 both read entry 0.
uint8_t ClassEntry(int32_t c) {
  // For -1 the sum is 256, which wraps to 0. Higher bits are ignored: 321 (0x141) reads entry 66,
  // as 'A' does.
  return kClassTable[((static_cast<uint32_t>(c) & 0xFF) + 1) & 0xFF];
}

// Any bit of [mask] is enough, and the result is the matching bits: isalnum of 'a' gives 128.
void ReturnClass(Context* vekcontext, uint8_t mask) {
  int32_t c;
  if (ReadCharacter(vekcontext, &c)) {
    VekReturnLong(vekcontext, ClassEntry(c) & mask);
  }
}

void Lib_isalnum(Context* vc) { ReturnClass(vc, kDigit | kUpper | kLower); }
void Lib_isalpha(Context* vc) { ReturnClass(vc, kUpper | kLower); }
void Lib_iscntrl(Context* vc) { ReturnClass(vc, kControl); }
void Lib_isdigit(Context* vc) { ReturnClass(vc, kDigit); }
void Lib_islower(Context* vc) { ReturnClass(vc, kLower); }
void Lib_isprint(Context* vc) { ReturnClass(vc, kPrintable); }
void Lib_ispunct(Context* vc) { ReturnClass(vc, kPunctuation); }
void Lib_isspace(Context* vc) { ReturnClass(vc, kSpace); }
void Lib_isupper(Context* vc) { ReturnClass(vc, kUpper); }
void Lib_isxdigit(Context* vc) { ReturnClass(vc, kHexDigit); }

// isgraph(c): 1 for a printable character other than the space.
void Lib_isgraph(Context* vekcontext) {
  int32_t c;
  if (!ReadCharacter(vekcontext, &c)) return;
  const uint8_t entry = ClassEntry(c);
  // Of the printable characters only the space has kSpace, so the second test drops just that one.
  VekReturnLong(vekcontext, (entry & kPrintable) && !(entry & kSpace));
}

// isascii(c): c as an unsigned number is at most 127.
void Lib_isascii(Context* vekcontext) {
  int32_t c;
  if (ReadCharacter(vekcontext, &c)) {
    // Tests the whole value, unlike ClassEntry: 321 gives 0 here, and -1 becomes a huge unsigned
    // number and gives 0 too.
    VekReturnLong(vekcontext, static_cast<uint32_t>(c) <= 127);
  }
}

void Lib_toascii(Context* vekcontext) {
  int32_t c;
  // Always lands in 0 to 127: 193 becomes 65, and -1 becomes 127.
  if (ReadCharacter(vekcontext, &c)) VekReturnLong(vekcontext, c & 0x7F);
}

void Lib_tolower(Context* vekcontext) {
  int32_t c;
  if (!ReadCharacter(vekcontext, &c)) return;
  // Compares the whole value, so -1, 321 and everything else outside 'A' to 'Z' comes back
  // unchanged; 65 becomes 97.
  VekReturnLong(vekcontext, c >= 'A' && c <= 'Z' ? c + 32 : c);
}

void Lib_toupper(Context* vekcontext) {
  int32_t c;
  if (!ReadCharacter(vekcontext, &c)) return;
  // The reverse step, with the same limits: 122 becomes 90.
  VekReturnLong(vekcontext, c >= 'a' && c <= 'z' ? c - 32 : c);
}

// Registered without a count, so the null row has to stay last.
const LibraryFunction kCharacterClassFunctions[] = {
    {"isalnum", Lib_isalnum, 1, 1}, {"isalpha", Lib_isalpha, 1, 1},
    {"isascii", Lib_isascii, 1, 1}, {"iscntrl", Lib_iscntrl, 1, 1},
    {"isdigit", Lib_isdigit, 1, 1}, {"isgraph", Lib_isgraph, 1, 1},
    {"islower", Lib_islower, 1, 1}, {"isprint", Lib_isprint, 1, 1},
    {"ispunct", Lib_ispunct, 1, 1}, {"isspace", Lib_isspace, 1, 1},
    {"isupper", Lib_isupper, 1, 1}, {"isxdigit", Lib_isxdigit, 1, 1},
    {"toascii", Lib_toascii, 1, 1}, {"tolower", Lib_tolower, 1, 1},
    {"toupper", Lib_toupper, 1, 1}, {nullptr, nullptr, 0, 0},
};

}  // namespace

void RegisterCharacterClassLibrary(Context* vekcontext) {
  VekAddLibrary(vekcontext, kCharacterClassFunctions, nullptr, nullptr);
}
