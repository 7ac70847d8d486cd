// Values and variables: the handle (Var) on shared, reference-counted
// storage (VarData), data types, scalar access, assignment, name tables and
// literal text.
//
// Ownership in a few lines:
// - A VarData lives while its refcount is above 0. Every Var that points at
//   it holds one count, and so does every row slot of an array above it.
// - A Var has exactly one owner (table entry, member entry, local slot,
//   stack item, return slot, literal token), who frees it with ReleaseVar
//   (pooled handles) or ClearVar (handles embedded in the owner's memory).
// - A handle from NewVar, or a zeroed Var, is "empty" (data null). Give it a
//   value with InitVar, NewIntVar, ElementOf, Assign, CopyString or
//   ParseLiteral before using it otherwise.
// - Operations never keep a pointer to a Var they are given, only to the
//   VarData behind it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "values/name_index.h"

struct Context;

// Data-type codes; the numeric ones (byte < int < float) rank by code when
// two operands combine.
enum DataType : uint8_t {
  kTypeUnknown = 0,  // VEK_UNKNOWN: no value yet
  kTypeStruct = 1,   // VEK_STRUCT
  kTypeByte = 2,     // VEK_BYTE: unsigned 8-bit
  kTypeInt = 3,      // VEK_INT: signed 32-bit
  kTypeFloat = 4,    // VEK_FLOAT: IEEE double
};

// Element sizes as scripts see them, indexed by type code.
extern const uint8_t kElementSize[5];

inline bool IsNumericType(uint8_t type) {
  return type >= kTypeByte && type <= kTypeFloat;
}

struct VarData;
struct MemberList;

// One entry per array slot that holds a storage as its row.
struct OwnerEntry {
  OwnerEntry* next;
  VarData* owner;
  int32_t slot;  // index in the owner
};

// A slot of an array with dims > 1: the row seen from an offset.
struct RowSlot {
  VarData* row;
  int32_t offset;
};

struct VarData {
  uint32_t refcount;
  uint8_t type;
  uint8_t elemsize;
  uint8_t isString;
  uint8_t dims;
  union {
    uint8_t b;
    int32_t i;
    double f;
    MemberList* members;  // structure scalar
    void* buffer;         // dims >= 1: first element (minIndex), or null
  } value;
  uint32_t count;    // dims >= 1: elements in the buffer
  int32_t minIndex;  // dims >= 1: index of the first element
  OwnerEntry* owners;
  // Growth room, so that filling by index at either end is not quadratic:
  // [headroom] unused elements lie before value.buffer, [capacity] elements
  // are allocated in all.
  uint32_t headroom;
  uint32_t capacity;
};

constexpr uint16_t kVarElement = 0x8000;    // the handle denotes one element
constexpr uint16_t kVarNameCount = 0x7fff;  // names bound to the handle

struct Var {
  VarData* data;
  int32_t index;  // element index, or the view origin of an array handle
  uint16_t flags;
  uint32_t isLiteral;  // a string literal of the code
};

// -- Handles and storage ---------------------------------------------------

// A pooled, empty handle (all fields 0, no storage).
Var* NewVar();

// Drops the handle's storage reference (if any) and returns the handle to
// the pool.
void ReleaseVar(Var* var);

// Drops the storage reference of a handle the caller keeps (a stack slot,
// a caller-supplied result) and zeroes it.
void ClearVar(Var* var);

// Makes [var] a fresh handle on new storage of [type] and [dims]; any
// storage it held is released first. InitVar(var, kTypeUnknown, 0) makes an
// undefined scalar.
void InitVar(Var* var, uint8_t type, uint8_t dims);
void NewIntVar(Var* var, int32_t n);

// Makes [dst] (empty or not) a second handle on [src]'s storage at the same
// index, with flags 0 and no literal flag; no copy of the value is made.
void ShareVar(Var* dst, const Var* src);

// Storage references, for rows and for code that keeps storage itself.
VarData* NewVarData();
void RetainVarData(VarData* data);
void ReleaseVarData(VarData* data);

inline bool IsElementHandle(const Var* var) {
  return (var->flags & kVarElement) != 0;
}
inline bool IsAddressable(const Var* var) { return var->flags != 0; }
inline bool IsDefinedQuiet(const Var* var) {
  return var->data != nullptr && var->data->type != kTypeUnknown;
}

// data.dims, less one for an element handle.
inline int EffectiveDims(const Var* var) {
  int dims = var->data->dims;
  return IsElementHandle(var) ? dims - 1 : dims;
}

// A scalar (effective dimension 0) of a numeric type.
inline bool IsNumericScalar(const Var* var) {
  return EffectiveDims(var) == 0 && IsNumericType(var->data->type);
}

// The type code of the value the handle denotes.
inline uint8_t TypeOf(const Var* var) { return var->data->type; }

// Address of the value bytes: an element's bytes (rows resolved, the array
// grown to include it) or the in-place scalar.
void* ValuePtr(Var* var);

// Address of the element at offset [k] from the handle's view; the array
// grows to include it. Null for a handle of effective dimension 0.
void* ElementPtr(Var* var, int32_t k);

// -- Scalars ---------------------------------------------------------------

// Converts the value at [from] of type [fromType] to [toType] at [to]
// (numeric types only).
void ConvertScalar(uint8_t fromType, const void* from, uint8_t toType,
                   void* to);

// Reads the scalar converted to [type] into [out] (a byte, int32_t or
// double); false, leaving [out] alone, when either type is not numeric.
bool GetScalar(Var* var, uint8_t type, void* out);

// Writes [in], given as [type], converted to the handle's type. A write
// through an element of a string keeps the zero terminator.
bool SetScalar(Var* var, uint8_t type, const void* in);

// The same for the element at offset [k] from the view (grown to include
// it). The element must be a numeric scalar.
bool GetElement(Var* var, int32_t k, uint8_t type, void* out);
bool SetElement(Var* var, int32_t k, uint8_t type, const void* in);

// Convenience forms; a non-numeric value reads as 0.
uint8_t GetByte(Var* var);
int32_t GetInt(Var* var);
// A float as GetInt reads it: truncation toward zero; outside the 32-bit
// range (and for NaN) the lowest int, as the x86 conversion gives.
int32_t FloatToInt(double f);
double GetFloat(Var* var);
void SetByte(Var* var, uint8_t value);
void SetInt(Var* var, int32_t value);
void SetFloat(Var* var, double value);
uint8_t GetByteElement(Var* var, int32_t k);
int32_t GetIntElement(Var* var, int32_t k);
double GetFloatElement(Var* var, int32_t k);
void SetByteElement(Var* var, int32_t k, uint8_t value);
void SetIntElement(Var* var, int32_t k, int32_t value);
void SetFloatElement(Var* var, int32_t k, double value);

// Raises 1607 (with the name VariableName finds) or 1608 for [var]; false.
bool RaiseUndefined(Var* var, Context* context);

// True when defined. Otherwise, with a context, raises 1607 or 1608;
// without one it only answers false.
inline bool IsDefined(Var* var, Context* context) {
  if (IsDefinedQuiet(var)) return true;
  return context ? RaiseUndefined(var, context) : false;
}

// Makes the handle denote [type] with effective dimension [dims]; 1609 and
// 1610.
bool SetTypeAndDims(Var* var, Context* context, uint8_t type, int dims);

// The assignment of the language: scalars copy, structures copy deeply,
// arrays are shared. False after raising an error.
bool Assign(Var* dst, Context* context, Var* src);

// strcpy into [dst] (made a 1-D byte array, kept if it is one already).
bool CopyString(Var* dst, Context* context, Var* src);

// Sets the string flag on [data], its owners and its rows, and makes sure a
// 1-D buffer ends with a zero byte.
void MarkStringSlowly(VarData* data);
inline void MarkString(VarData* data) {
  // A one-dimensional string that ends with its zero byte: nothing changes.
  if (data->isString && data->dims == 1 && data->count != 0 &&
      static_cast<const uint8_t*>(data->value.buffer)[data->count - 1] == 0) {
    return;
  }
  MarkStringSlowly(data);
}

// Forgets the value: members of a structure are freed, a non-element handle
// moves onto new undefined storage.
void UndefineVar(Var* var);

// -- Variable tables -------------------------------------------------------

struct VarEntry {
  VarEntry* next;
  char* name;  // own copy (in smallName when short)
  Var* var;
  bool alias;  // [var] is owned elsewhere
  uint32_t nameLength;
  char smallName[24];
};

struct VarTable {
  VarEntry* head;
  VarEntry** tail;
  VarTable* parent;
  uint32_t count;
  values::NameIndex index;  // of the entries, once there are many
  // Deep chains (Interpret inside Interpret) remember what a lookup found
  // in the parents, until a parent of some table gains an entry.
  uint32_t depth;     // parents above this table
  uint32_t children;  // tables whose parent this is
  uint32_t foundEpoch;
  values::NameIndex found;  // entries of the parents, by name
};

VarTable* NewVarTable(VarTable* parent);

// Finds [name] (ASCII case ignored) here, then in the parents; null if none.
Var* FindVar(VarTable* table, const char* name);

// As FindVar for a name of [length] bytes that need not be terminated.
Var* FindVarN(VarTable* table, const char* name, size_t length);

// Appends a new undefined variable with name count 1, even if the name
// exists already (the older entry keeps being found first).
Var* CreateVar(VarTable* table, const char* name);
Var* CreateVarN(VarTable* table, const char* name, size_t length);

// Name of the first entry of this table (not its parents) holding [var].
const char* NameOfVar(VarTable* table, const Var* var);

// Adds an entry for a Var owned elsewhere; returns [var].
Var* AddAlias(VarTable* table, const char* name, Var* var);

// Frees the entries, their names and the Vars they own.
void DestroyVarTable(VarTable* table);

// Moves the entries of [from] that own their Var to the end of [to], in
// their order; the aliases stay.
void MoveOwnedEntries(VarTable* from, VarTable* to);

// True when [name] has no lower-case ASCII letter: an environment variable.
bool IsEnvironmentName(const char* name);

// The environment table for such a name, else the global table.
VarTable* TableForName(Context* context, const char* name);

// The two look-ups of the library interface: through TableForName.
Var* FindVarForName(Context* context, const char* name);
Var* CreateVarForName(Context* context, const char* name);

// -- Literal text ----------------------------------------------------------

// Converts literal text (a number, a {number list}, a "string", a
// `string` or a 'character' literal) and assigns it to [var]. Reading stops
// at a zero byte. With [wholeText] nothing may follow the literal. Returns
// whether a literal was recognised; [end] (if not null) receives where it
// ended. Nothing is assigned when no literal is recognised.
bool ParseLiteral(Var* var, Context* context, const char* text, bool wholeText,
                  const char** end);

// The same for a text of [length] bytes; reading stops at the length or at
// a zero byte, whichever comes first.
bool ParseLiteralN(Var* var, Context* context, const char* text, size_t length,
                   bool wholeText, const char** end);
