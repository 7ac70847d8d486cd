// Raw memory: peek, poke and pointer, and addresses as script ints.
#include "library/memory_access.h"

#include <cstdint>
#include <cstring>

#include "library/core_functions.h"
#include "library/data_description.h"
#include "library/field_bytes.h"
#include "library/vek_library.h"
#include "platform/platform.h"
#include "values/var.h"

namespace {

constexpr bool kWideAddresses = sizeof(void*) > sizeof(uint32_t);

// A script int on a wide host: region number (high 12 bits; 0 means the
// int is a plain address) and the offset in the region.
constexpr unsigned kRegionBits = 20;
constexpr uint32_t kRegionCount = 1u << (32 - kRegionBits);
constexpr uintptr_t kRegionMask = (uintptr_t{1} << kRegionBits) - 1;

// The address space is the process's, so the table is too.
uintptr_t g_regionBase[kRegionCount];
uint32_t g_nextRegion = 1;

// Regions given out together: arithmetic from a pointer stays right for
// at least this many megabytes less one past it.
constexpr uint32_t kRegionRun = 4;

// A region for [base] whose successors continue it for a whole run, or 0.
uint32_t FindRegion(uintptr_t base) {
  for (uint32_t r = 1; r + kRegionRun <= g_nextRegion; ++r) {
    bool continues = true;
    for (uint32_t i = 0; i < kRegionRun && continues; ++i) {
      continues = g_regionBase[r + i] == base + i * (kRegionMask + 1);
    }
    if (continues) return r;
  }
  return 0;
}

// Gives [base] a region and the following megabytes the next ones. When
// the table is full the oldest regions are given out again.
uint32_t NewRegion(uintptr_t base) {
  if (g_nextRegion + kRegionRun > kRegionCount) g_nextRegion = 1;
  const uint32_t r = g_nextRegion;
  for (uint32_t i = 0; i < kRegionRun; ++i) {
    g_regionBase[r + i] = base + i * (kRegionMask + 1);
  }
  g_nextRegion += kRegionRun;
  return r;
}

// The address argument, as the script's int and as an address.
bool Address(Context* vekcontext, int32_t* value, uint8_t** address) {
  if (!NumericArgument(vekcontext, 0, value)) return false;
  *address = static_cast<uint8_t*>(ScriptIntToAddress(*value));
  return true;
}

// The description argument at [k], or UWORD8 in [fallback] when absent.
Var* DescriptionArgument(Context* vekcontext, uint32_t k, Var* fallback) {
  if (k < VekFuncVarCount(vekcontext)) return VekFuncVar(vekcontext, k);
  NewIntVar(fallback, kUWord8);
  return fallback;
}

// One copy between raw memory and a field's bytes, run under the fault
// guard: a wild address becomes 5118 instead of the end of the process.
struct RawCopy {
  void* to;
  const void* from;
  uint32_t size;
};

void CopyRaw(void* data) {
  const RawCopy* copy = static_cast<const RawCopy*>(data);
  std::memcpy(copy->to, copy->from, copy->size);
}

bool GuardedCopy(Context* vekcontext, const char* function, int32_t address,
                 void* to, const void* from, uint32_t size) {
  RawCopy copy{to, from, size};
  const uint32_t fault = size ? platform::RunGuarded(CopyRaw, &copy) : 0;
  if (fault) {
    VekLibErrorPrintf(vekcontext, MessageText(kMsgMemoryFault),
                      platform::FaultName(fault).c_str(), function,
                      static_cast<unsigned>(address));
  }
  return fault == 0;
}

}  // namespace

int32_t AddressToScriptInt(const void* address) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(address);
  if constexpr (!kWideAddresses) return static_cast<int32_t>(a);
  if (a <= kRegionMask) return static_cast<int32_t>(a);
  const uintptr_t base = a & ~kRegionMask;
  uint32_t r = FindRegion(base);
  if (!r) r = NewRegion(base);
  return static_cast<int32_t>((r << kRegionBits) | (a & kRegionMask));
}

void* ScriptIntToAddress(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  if constexpr (kWideAddresses) {
    const uint32_t r = v >> kRegionBits;
    if (r && g_regionBase[r]) {
      return reinterpret_cast<void*>(g_regionBase[r] + (v & kRegionMask));
    }
  }
  return reinterpret_cast<void*>(static_cast<uintptr_t>(v));
}

// peek(address [, description]): no check is made that the memory is
// there, as with any raw address; a fault reading it is an error of the
// script.
void Lib_peek(Context* vekcontext) {
  int32_t value = 0;
  uint8_t* address = nullptr;
  if (!Address(vekcontext, &value, &address)) return;
  Var fallback{};
  Var* description = DescriptionArgument(vekcontext, 1, &fallback);
  uint32_t size = 0;
  bool bigEndian = false;
  if (description && DescriptionSize(vekcontext, description, &size) &&
      BigEndianMode(vekcontext, &bigEndian)) {
    FieldBytes field(size);
    if (GuardedCopy(vekcontext, "peek", value, field.data(), address, size)) {
      Var* result = VekCreateVar(kTypeUnknown, 0);
      if (GetField(vekcontext, result, field.data(), description, bigEndian)) {
        VekReturnVar(vekcontext, result, VekReturnOwned);
      } else {
        VekDestroyVar(result);
      }
    }
  }
  ClearVar(&fallback);
}

// poke(address, value [, description]) → address + size
void Lib_poke(Context* vekcontext) {
  int32_t start = 0;
  uint8_t* address = nullptr;
  if (!Address(vekcontext, &start, &address)) return;
  Var* value = VekFuncVar(vekcontext, 1);
  Var fallback{};
  Var* description = DescriptionArgument(vekcontext, 2, &fallback);
  uint32_t size = 0;
  bool bigEndian = false;
  if (value && description && DescriptionSize(vekcontext, description, &size) &&
      BigEndianMode(vekcontext, &bigEndian)) {
    // The bytes are read first: those a field leaves alone (the end of a
    // FLOAT80) keep their value.
    FieldBytes field(size);
    if (GuardedCopy(vekcontext, "poke", start, field.data(), address, size) &&
        PutField(vekcontext, field.data(), size, description, value,
                 bigEndian) &&
        GuardedCopy(vekcontext, "poke", start, address, field.data(), size)) {
      const uint32_t next = static_cast<uint32_t>(start) + size;
      VekReturnLong(vekcontext, static_cast<int32_t>(next));
    }
  }
  ClearVar(&fallback);
}

// pointer(v): the address of a number's bytes, or of an array's element
// at its view. Valid while the storage is neither freed nor resized.
void Lib_pointer(Context* vekcontext) {
  Var* v = VekFuncVar(vekcontext, 0);
  if (!v) return;
  const uint32_t dims = VekDimension(v);
  if (!VekIsNumeric(v) || dims > 1) {
    VekLibErrorPrintf(vekcontext, MessageText(kMsgPointerParameter));
    return;
  }
  void* bytes = dims == 0 ? VekDataPtr(v) : VekArrayPtr(v);
  VekReturnLong(vekcontext, AddressToScriptInt(bytes));
}
