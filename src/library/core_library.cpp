// The core library: type and dimension queries, conversions, defined and
// undefine, array spans, structure members, calls by name, Bound, and the
// constants its registration defines.
#include "library/core_library.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "base/startup_facts.h"
#include "library/core_functions.h"
#include "library/screen_functions.h"
#include "library/vek_library.h"
#include "values/structure.h"
#include "values/var.h"

namespace {

// DataType(v): the type code; an undefined v is not an error here.
void Lib_DataType(Context* vekcontext) {
  Var* v = VekFuncVar(vekcontext, 0);
  if (!v) return;
  VekReturnLong(vekcontext, VekDataType(v));
}

// DataDimension(v)
void Lib_DataDimension(Context* vekcontext) {
  Var* v = VekFuncVar(vekcontext, 0);
  if (!v) return;
  VekReturnLong(vekcontext, static_cast<int32_t>(VekDimension(v)));
}

// defined(v)
void Lib_defined(Context* vekcontext) {
  Var* v = VekFuncVar(vekcontext, 0);
  if (!v) return;
  // Only the type code is tested, so a variable of unknown type reads as not defined whatever its
  // dimension, whereas Undefined in blob.cpp also asks for dimension 0.
  VekReturnLong(vekcontext, VekDataType(v) != kTypeUnknown ? 1 : 0);
}

bool Quick_defined(void*, Var* const* args, uint32_t, VekQuickResult* result) {
  *result = {nullptr, false, VekDataType(args[0]) != kTypeUnknown ? 1 : 0};
  return true;
}

// undefine(v)
void Lib_undefine(Context* vekcontext) {
  Var* v = VekFuncVar(vekcontext, 0);
  if (!v) return;
  VekUndefine(v);
}

// byte(n), integer(n), float(n): a new scalar of the target type.
void ReturnConverted(Context* vekcontext, uint8_t type) {
  // The check comes before the result is created, so the early return has nothing to release.
  Var* n = VekFuncVarCheck(vekcontext, 0, VekCheckNumeric);
  if (!n) return;
  Var* result = VekCreateVar(type, 0);
  switch (type) {
    case kTypeByte:
      VekPutByte(result, VekGetByte(n));
      break;
    case kTypeInt:
      VekPutLong(result, VekGetLong(n));
      break;
    // Only kTypeFloat gets here: the three wrappers below pass no other type besides byte and int.
    default:
      VekPutFloat(result, VekGetFloat(n));
      break;
  }
  VekReturnVar(vekcontext, result, VekReturnOwned);
}

void Lib_byte(Context* vekcontext) { ReturnConverted(vekcontext, kTypeByte); }
void Lib_integer(Context* vekcontext) { ReturnConverted(vekcontext, kTypeInt); }
void Lib_float(Context* vekcontext) { ReturnConverted(vekcontext, kTypeFloat); }

// GetArraySpan(a [, min])
void Lib_GetArraySpan(Context* vekcontext) {
  Var* a = VekFuncVarCheck(vekcontext, 0, VekCheckArray);
  if (!a) return;
  int32_t min = 0;
  const int32_t max = VekGetSpan(a, &min);
  if (VekFuncVarCount(vekcontext) > 1) {
    Var* minOut = VekFuncVar(vekcontext, 1);
    if (!minOut) return;
    // The second argument is an output. A numeric scalar is written as it stands; whatever else
    // was passed is first turned into an int scalar, and if that fails the call ends without
    // returning max.
    const bool numericScalar = VekIsNumeric(minOut) && !VekDimension(minOut);
    if (!numericScalar && !VekSetType(vekcontext, minOut, kTypeInt, 0)) {
      return;
    }
    VekPutLong(minOut, min);
  }
  VekReturnLong(vekcontext, max);
}

// SetArraySpan(a, max) or SetArraySpan(a, min, max)
void Lib_SetArraySpan(Context* vekcontext) {
  Var* a = VekFuncVarCheck(vekcontext, 0, VekCheckArray);
  if (!a) return;
  const uint32_t argc = VekFuncVarCount(vekcontext);
  int32_t min = 0;
  if (argc == 3 && !NumericArgument(vekcontext, 1, &min)) return;
  int32_t max = 0;
  if (!NumericArgument(vekcontext, argc - 1, &max)) return;
  if (max < 0) {
    VekLibErrorPrintf(vekcontext, MessageText(kMsgSpanMaximumNegative));
    return;
  }
  if (min > 0) {
    VekLibErrorPrintf(vekcontext, MessageText(kMsgSpanMinimumPositive));
    return;
  }
  VekSetSpan(a, min, max);
}

// GetStructureMembers(s [, all]): one row per member name, then an empty
// row that ends the list.
void Lib_GetStructureMembers(Context* vekcontext) {
  Var* s = VekFuncVar(vekcontext, 0);
  if (!s) return;
  bool all = false;
  if (VekFuncVarCount(vekcontext) > 1) {
    Var* allVar = VekFuncVar(vekcontext, 1);
    if (!allVar || !VekGetBool(vekcontext, allVar, &all)) return;
  }
  // The names first, then every row at its size in one go: growing the
  // table row by row costs a handle and two allocations a name.
  std::vector<std::string_view> names;
  if (VekDataType(s) == kTypeStruct && VekDimension(s) == 0) {
    MemberList* members = VekStructMembers(s);
    const char* name = nullptr;
    for (Var* m = VekNextMember(members, nullptr, &name); m;
         m = VekNextMember(members, m, &name)) {
      if (!all && VekDataType(m) == kTypeUnknown) continue;
      names.emplace_back(name, std::strlen(name) + 1);  // with its zero byte
    }
  }
  names.emplace_back();  // the empty row that ends the list
  VekReturnVar(vekcontext,
               NewTextRows(names.data(), static_cast<uint32_t>(names.size())),
               VekReturnOwned);
}

// StructureMember(s, name): the member itself, so the call can be assigned.
void Lib_StructureMember(Context* vekcontext) {
  Var* s = VekFuncVar(vekcontext, 0);
  if (!s) return;
  if (VekDataType(s) == kTypeUnknown && VekDimension(s) == 0 &&
      !VekSetType(vekcontext, s, kTypeStruct, 0)) {
    return;
  }
  if (!VekFuncVarCheck(vekcontext, 0, VekCheckStruct)) return;
  Var* name = VekFuncVarCheck(vekcontext, 1, VekCheckString);
  if (!name) return;
  // A checked string is terminated within its buffer: its text is the
  // name as it lies, with nothing to grow.
  Var* member = VekStructMember(VekStructMembers(s), TextOf(name).data(), true,
                                kTypeUnknown, 0);
  if (!member) return;
  VekReturnVar(vekcontext, member, VekReturnBorrowed);
}

// StructureMember of a structure and a string that passes as it lies (a
// row of GetStructureMembers' table too): the lookup alone.
bool Quick_StructureMember(void*, Var* const* args, uint32_t,
                           VekQuickResult* result) {
  Var* s = args[0];
  ByteRange name;
  if (!VekPassesAsItLies(s, VekCheckStruct) ||
      !StringBytesAsTheyLie(args[1], &name)) {
    return false;
  }
  // A structure scalar that passes as it lies holds its members itself.
  Var* member = FindMemberWithin(s->data->value.members,
                                 reinterpret_cast<char*>(name.data),
                                 static_cast<size_t>(name.size));
  *result = {member, false, 0};
  return true;
}

// function(name, args...): the arguments go on by reference, as the caller
// passed them to function itself.
void Lib_function(Context* vekcontext) {
  Var* name = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!name) return;
  FunctionRecord* f = VekFindFunction(
      vekcontext, static_cast<const char*>(VekArrayPtr(name)), true);
  if (!f) return;
  VekArgList* list = VekArgListNew();
  const uint32_t argc = VekFuncVarCount(vekcontext);
  // Argument 0 is the name, so the called function's arguments start at 1: function("f", a, b)
  // passes a and b as the first and second arguments of f.
  for (uint32_t k = 1; k < argc; ++k) {
    VekArgListAdd(list, VekFuncVar(vekcontext, k), false);
  }
  Var* result = nullptr;
  // A successful call may still leave result null, in which case nothing is returned to the
  // script.
  if (VekCallFunction(vekcontext, f, list, &result) && result) {
    VekReturnVar(vekcontext, result, VekReturnCopy);
  }
  // Success and failure both arrive here, so the list is freed exactly once. The early returns
  // above happen before it is allocated.
  VekArgListFree(list);
}

// Bound()
void Lib_Bound(Context* vekcontext) {
  VekReturnLong(vekcontext, Startup().bound ? 1 : 0);
}

// ORDER CORE: the rows of the other core functions join in their places.
const LibraryFunction kCoreFunctions[] = {
    {"peek", Lib_peek, 1, 2},
    {"pointer", Lib_pointer, 1, 1},
    {"poke", Lib_poke, 2, 3},
    {"ScreenClear", Lib_ScreenClear, 0, 0},
    {"ScreenCursor", Lib_ScreenCursor, 0, 2},
    {"ScreenSize", Lib_ScreenSize, 0, 3},
    {"BLObGet", Lib_BLObGet, 3, 3},
    {"BLObPut", Lib_BLObPut, 3, 4},
    {"BLObSize", Lib_BLObSize, 1, 2},
    {"byte", Lib_byte, 1, 1},
    {"DataDimension", Lib_DataDimension, 1, 1},
    {"DataType", Lib_DataType, 1, 1},
    {"defined", Lib_defined, 1, 1, 0, Quick_defined},
    {"GetStructureMembers", Lib_GetStructureMembers, 1, 2},
    {"StructureMember", Lib_StructureMember, 2, 2, 0, Quick_StructureMember},
    {"float", Lib_float, 1, 1},
    {"function", Lib_function, 1, -1},
    {"GetArraySpan", Lib_GetArraySpan, 1, 2},
    {"integer", Lib_integer, 1, 1},
    {"SetArraySpan", Lib_SetArraySpan, 2, 3},
    {"undefine", Lib_undefine, 1, 1},
    {"Bound", Lib_Bound, 0, 0},
    {"Directory", Lib_Directory, 0, 4},
    {"FullPath", Lib_FullPath, 1, 1},
    {"SplitFileName", Lib_SplitFileName, 1, 1},
    {"spawn", Lib_spawn, 2, -1},
    {"suspend", Lib_suspend, 1, 1},
    {"Interpret", Lib_Interpret, 1, 2},
    {nullptr, nullptr, 0, 0},
};

// One row of the constants table. A non-null text decides how the row is defined, and value is
// then ignored.
struct CoreConstant {
  const char* name;
  int32_t value;
  const char* text;  // instead of the number when not null
};

// The values -1 to -11 must equal DescriptionCode in data_description.h, because KindOf and
// NumericSize there work out kind and size from the number a script passes. The version text
// carries its own quote marks inside the string.
const CoreConstant kCoreConstants[] = {
    {"UWORD8", -1, nullptr},
    {"SWORD8", -2, nullptr},
    {"UWORD16", -3, nullptr},
    {"SWORD16", -4, nullptr},
    {"UWORD24", -5, nullptr},
    {"SWORD24", -6, nullptr},
    {"UWORD32", -7, nullptr},
    {"SWORD32", -8, nullptr},
    {"FLOAT32", -9, nullptr},
    {"FLOAT64", -10, nullptr},
    {"FLOAT80", -11, nullptr},
    {"VEK_UNKNOWN", kTypeUnknown, nullptr},
    {"VEK_STRUCT", kTypeStruct, nullptr},
    {"VEK_BYTE", kTypeByte, nullptr},
    {"VEK_INT", kTypeInt, nullptr},
    {"VEK_FLOAT", kTypeFloat, nullptr},
    {"BIG_ENDIAN", 0, nullptr},
    {"FATTR_RDONLY", 1, nullptr},
    {"FATTR_HIDDEN", 2, nullptr},
    {"FATTR_SYSTEM", 4, nullptr},
    {"FATTR_SUBDIR", 16, nullptr},
    {"FATTR_ARCHIVE", 32, nullptr},
    {"FATTR_NORMAL", 0, nullptr},
    {"VERSION_MAJOR", 2, nullptr},
    {"VERSION_MINOR", 11, nullptr},
    {"VERSION_STRING", 0, "\"GA\""},
    {"INTERP_FILE", 1, nullptr},
    {"INTERP_TEXT", 2, nullptr},
    {"INTERP_LOAD", 8, nullptr},
    {"INTERP_NOINHERIT_LOCAL", 4, nullptr},
    {"INTERP_NOINHERIT_GLOBAL", 32, nullptr},
    {"P_WAIT", 0, nullptr},
    {"P_NOWAIT", 1, nullptr},
    {"P_OVERLAY", 2, nullptr},
};

// Every context that registers the core gets its own byte-order switch,
// starting as the machine's order.
void* CoreInit(Context* vekcontext, void* /*parentData*/) {
  // BigEndianMode in data_description.cpp finds this global by the same name, so the two spellings
  // must agree. Its initial 0 reads as false, which leaves field bytes unreversed.
  Var* mode = VekCreateGlobal(vekcontext, "_BigEndianMode");
  if (VekSetType(vekcontext, mode, kTypeInt, 0)) VekPutLong(mode, 0);
  return nullptr;
}

}  // namespace

void RegisterCoreLibrary(Context* vekcontext) {
  for (const CoreConstant& c : kCoreConstants) {
    if (c.text) {
      VekDefineText(vekcontext, c.name, c.text);
    } else {
      VekDefineLong(vekcontext, c.name, c.value);
    }
  }
  VekAddLibrary(vekcontext, kCoreFunctions, CoreInit, nullptr);
}
