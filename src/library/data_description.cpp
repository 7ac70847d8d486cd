// Data descriptions: field sizes, and values converted to and from bytes
// little-endian, or reversed in big-endian mode.
#include "library/data_description.h"

#include <algorithm>
#include <cstring>

#include "library/vek_library.h"
#include "values/var.h"

namespace {

// Converts script values to field bytes and back, steered by a description that is either a number
// or a structure of further descriptions. KindOf sorts it into one of these kinds, and sizing,
// writing and reading branch on that. For structures, PutStructure and GetStructure walk the
// members through ForEachField and call PutField or GetField again at each running offset.
// DescriptionSize has to come first: the conversions do not check that the buffer is large enough.
// Byte order is passed down as a parameter, which BigEndianMode can supply.
enum class Kind { kInvalid, kBytes, kInteger, kFloat, kStructure };

// What [description] describes; [code] gets its number.
Kind KindOf(Var* description, int32_t* code) {
  // Arrays are refused before the type is looked at, so an array of structures or numbers is no
  // description either.
  if (VekDimension(description) != 0) return Kind::kInvalid;
  const int8_t type = VekDataType(description);
  if (type == kTypeStruct) return Kind::kStructure;
  if (!VekIsNumeric(description)) return Kind::kInvalid;
  *code = VekGetLong(description);
  // The codes run downwards, so the order of these tests matters: 0 and up is a byte count, -1 to
  // -8 an integer, -9 to -11 a float, and anything lower is invalid.
  if (*code >= 0) return Kind::kBytes;
  if (*code >= kSWord32) return Kind::kInteger;
  if (*code >= kFloat80) return Kind::kFloat;
  return Kind::kInvalid;
}

uint32_t NumericSize(int32_t code) {
  if (code >= 0) return static_cast<uint32_t>(code);
  // Integer codes come in unsigned and signed pairs of one size: -5 gives (5 + 1) / 2 = 3 and -6
  // gives 7 / 2 = 3, rounded down.
  if (code >= kSWord32) return static_cast<uint32_t>(-code + 1) / 2;
  if (code == kFloat32) return 4;
  return code == kFloat64 ? 8 : 10;
}

// Meaningful for integer codes only, as kFloat64 is even too. Comparing with 0 also works for
// negative odd codes, whose remainder is -1.
bool IsSignedInteger(int32_t code) { return code % 2 == 0; }

// Filler fields count towards the size, but are written as zeros and skipped when read.
bool IsFiller(const char* name) { return name[0] == '_'; }

// Sizes above this cannot be counted by scripts.
constexpr uint64_t kLargestSize = INT32_MAX;

// Fails without a message, so a bad field deep in nested structures is reported once, by the
// outermost caller.
bool SizeOf(Var* description, uint64_t* size) {
  int32_t code = 0;
  switch (KindOf(description, &code)) {
    case Kind::kInvalid:
      return false;
    case Kind::kStructure: {
      MemberList* members = VekStructMembers(description);
      uint64_t total = 0;
      const char* name = nullptr;
      for (Var* m = VekNextMember(members, nullptr, &name); m;
           m = VekNextMember(members, m, &name)) {
        uint64_t part = 0;
        if (!SizeOf(m, &part)) return false;
        total += part;
        // Testing after each member keeps both total and part within INT32_MAX, so the 64-bit sum
        // cannot wrap.
        if (total > kLargestSize) return false;
      }
      *size = total;
      return true;
    }
    default:
      *size = NumericSize(code);
      return true;
  }
}

bool ReportInvalid(Context* context) {
  VekLibErrorPrintf(context, MessageText(kMsgInvalidDataDescription));
  return false;
}

// Elements of a byte array from its view to its end.
uint32_t BytesFromView(Var* value) {
  int32_t min = 0;
  const int32_t max = VekGetSpan(value, &min);
  return min <= 0 && max >= 0 ? static_cast<uint32_t>(max) + 1 : 0;
}

void PutByteCount(void* bytes, int32_t count, Var* value) {
  const uint32_t n = static_cast<uint32_t>(count);
  const uint32_t available = BytesFromView(value);
  // A short value is padded with zeros: 3 bytes in a field of 5 leave the last 2 zero. A longer
  // value is cut to n.
  if (available < n) std::memset(bytes, 0, n);
  // memmove: the value may be the very buffer being written.
  if (available)
    std::memmove(bytes, VekArrayPtr(value), std::min(available, n));
}

void PutInteger(uint8_t* bytes, int32_t code, Var* value) {
  const uint32_t v = static_cast<uint32_t>(VekGetLong(value));
  // Shifting puts the low byte first on any machine. Higher bits are dropped without a range
  // check, so 300 in a UWORD8 field is stored as 44.
  for (uint32_t i = 0; i < NumericSize(code); ++i) {
    bytes[i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

void PutFloat(uint8_t* bytes, int32_t code, Var* value) {
  const double x = VekGetFloat(value);
  if (code == kFloat32) {
    const float f = static_cast<float>(x);
    std::memcpy(bytes, &f, sizeof f);
  } else {
    // A FLOAT80 field holds the double in its first 8 bytes.
    std::memcpy(bytes, &x, sizeof x);
  }
}

// Walks the fields of a structure description of [total] bytes in order:
// [visit](name, field, offset, size) for each; false at the first failure
// (an invalid field has been reported). The last field takes what the
// others leave, so a description nested deep is not sized again at every
// level (callers have sized the whole, which checked every field); a
// reader, which needs no field's end, passes 0.
template <class Visit>
bool ForEachField(Context* context, Var* description, uint32_t total,
                  Visit visit) {
  MemberList* fields = VekStructMembers(description);
  uint32_t position = 0;
  const char* name = nullptr;
  const char* nextName = nullptr;
  for (Var* field = VekNextMember(fields, nullptr, &name); field;) {
    Var* next = VekNextMember(fields, field, &nextName);
    uint64_t fieldSize = total > position ? total - position : 0;
    if (next && !SizeOf(field, &fieldSize)) return ReportInvalid(context);
    const uint32_t n = static_cast<uint32_t>(fieldSize);
    if (!visit(name, field, position, n)) return false;
    position += n;
    field = next;
    name = nextName;
  }
  return true;
}

bool PutStructure(Context* context, uint8_t* bytes, uint32_t size,
                  Var* description, Var* value, bool bigEndian) {
  if (VekDataType(value) == kTypeUnknown && VekDimension(value) == 0) {
    std::memset(bytes, 0, size);
    return true;
  }
  if (!VekVarCheck(context, value, VekCheckStruct)) return false;
  MemberList* values = VekStructMembers(value);
  return ForEachField(
      context, description, size,
      [&](const char* name, Var* field, uint32_t position, uint32_t n) {
        Var* member = IsFiller(name)
                          ? nullptr
                          : VekStructMember(values, name, false, 0, 0);
        if (member)
          return PutField(context, bytes + position, n, field, member,
                          bigEndian);
        std::memset(bytes + position, 0, n);
        return true;
      });
}

// Assigns the scalar [temp] to [destination] and lets [temp] go.
bool AssignScalar(Context* context, Var* destination, Var* temp) {
  const bool ok = VekAssign(context, destination, temp);
  ClearVar(temp);
  return ok;
}

bool GetIntegerField(Context* context, Var* destination, const uint8_t* bytes,
                     int32_t code) {
  const uint32_t n = NumericSize(code);
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i)
    v |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  // Extends the sign of short fields: the SWORD8 byte 0xFE has bit 7 set, becomes 0xFFFFFFFE and
  // reads as -2. The n < 4 test also avoids a shift by 32, which is undefined.
  if (IsSignedInteger(code) && n < 4 && (v >> (8 * n - 1)) & 1) {
    v |= ~0u << (8 * n);
  }
  Var temp{};
  if (code == kUWord8) {
    InitVar(&temp, kTypeByte, 0);
    SetByte(&temp, static_cast<uint8_t>(v));
  } else {
    // SWORD8 needs an int because the byte type is unsigned. A UWORD32 above INT32_MAX comes out
    // negative: 0xFFFFFFFF reads as -1.
    NewIntVar(&temp, static_cast<int32_t>(v));
  }
  return AssignScalar(context, destination, &temp);
}

bool GetFloatField(Context* context, Var* destination, const uint8_t* bytes,
                   int32_t code) {
  double x = 0;
  if (code == kFloat32) {
    float f = 0;
    std::memcpy(&f, bytes, sizeof f);
    x = f;
  } else {
    std::memcpy(&x, bytes, sizeof x);
  }
  Var temp{};
  InitVar(&temp, kTypeFloat, 0);
  SetFloat(&temp, x);
  return AssignScalar(context, destination, &temp);
}

bool GetStructure(Context* context, Var* destination, const uint8_t* bytes,
                  Var* description, bool bigEndian) {
  if (!VekSetType(context, destination, kTypeStruct, 0)) return false;
  return ForEachField(
      context, description, 0,
      [&](const char* name, Var* field, uint32_t position, uint32_t) {
        if (IsFiller(name)) return true;
        Var* member = VekStructMember(VekStructMembers(destination), name, true,
                                      kTypeUnknown, 0);
        return GetField(context, member, bytes + position, field, bigEndian);
      });
}

}  // namespace

bool DescriptionSize(Context* context, Var* description, uint32_t* size) {
  uint64_t n = 0;
  if (!SizeOf(description, &n)) return ReportInvalid(context);
  *size = static_cast<uint32_t>(n);
  return true;
}

bool PutField(Context* context, void* bytes, uint32_t size, Var* description,
              Var* value, bool bigEndian) {
  uint8_t* out = static_cast<uint8_t*>(bytes);
  int32_t code = 0;
  switch (KindOf(description, &code)) {
    case Kind::kInvalid:
      return ReportInvalid(context);
    case Kind::kStructure:
      return PutStructure(context, out, size, description, value, bigEndian);
    case Kind::kBytes:
      if (!VekVarCheck(context, value, VekCheckByteArray)) return false;
      PutByteCount(out, code, value);
      return true;
    case Kind::kInteger:
    case Kind::kFloat:
      break;
  }
  if (!VekVarCheck(context, value, VekCheckNumeric)) return false;
  // Byte counts have already returned above, so this comparison separates just integers from
  // floats.
  if (code >= kSWord32) {
    PutInteger(out, code, value);
  } else {
    PutFloat(out, code, value);
  }
  // All ten bytes of a FLOAT80 are reversed, which moves the double to the last 8; GetField
  // reverses the same ten and finds it at the front again.
  if (bigEndian) std::reverse(out, out + NumericSize(code));
  return true;
}

bool GetField(Context* context, Var* destination, const void* bytes,
              Var* description, bool bigEndian) {
  const uint8_t* in = static_cast<const uint8_t*>(bytes);
  int32_t code = 0;
  switch (KindOf(description, &code)) {
    case Kind::kInvalid:
      return ReportInvalid(context);
    case Kind::kStructure:
      return GetStructure(context, destination, in, description, bigEndian);
    case Kind::kBytes:
      if (!VekSetType(context, destination, kTypeByte, 1)) return false;
      VekPutBytes(destination, in, 0, static_cast<uint32_t>(code));
      return true;
    case Kind::kInteger:
    case Kind::kFloat:
      break;
  }
  // Ten bytes hold the largest numeric field, FLOAT80. Reversing this copy leaves the source bytes
  // untouched.
  uint8_t field[10];
  const uint32_t n = NumericSize(code);
  std::memcpy(field, in, n);
  if (bigEndian) std::reverse(field, field + n);
  return code >= kSWord32 ? GetIntegerField(context, destination, field, code)
                          : GetFloatField(context, destination, field, code);
}

bool BigEndianMode(Context* context, bool* bigEndian) {
  *bigEndian = false;
  Var* mode = VekFindGlobal(context, "_BigEndianMode");
  return !mode || VekGetBool(context, mode, bigEndian);
}
