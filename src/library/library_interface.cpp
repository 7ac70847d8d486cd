// Registration of libraries into contexts, argument access and checks, and
// the value operations of the library interface.
#include "library/library_interface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/context.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/run_flags.h"
#include "base/text.h"
#include "engine/call.h"
#include "engine/eval_stack.h"
#include "engine/library_records.h"
#include "engine/program_run.h"
#include "frontend/define_table.h"
#include "frontend/function_record.h"
#include "values/array_span.h"
#include "values/environment_object.h"
#include "values/names.h"
#include "values/operators.h"
#include "values/pool.h"
#include "values/structure.h"
#include "values/var.h"
#include "values/variable_name.h"

void VekAddLibrary(Context* vekcontext, const LibraryFunction* LFunctionList,
                   VekLibInit LibInit, VekLibTerm LibTerm) {
  AddLibraryRecord(vekcontext, LFunctionList, LibInit, LibTerm);
}

void* VekLibData(Context* vekcontext) { return vekcontext->libraryData; }

void VekAddTermination(Context* vekcontext, VekTerminationRoutine routine,
                       void* data) {
  AddTerminationCallback(vekcontext, routine, data);
}

// -- Arguments ------------------------------------------------------------

namespace {

const char* RunningFunctionName(Context* context) {
  return context->function ? context->function->name : "";
}

// The storage an array handle's elements live in: an element handle of a
// multi-dimensional array denotes a row.
VarData* ArrayStorage(Var* var) {
  // The result is null for a variable that has no storage, so callers that have not checked the
  // variable test for it.
  return IsElementHandle(var) ? Resolve(var).data : var->data;
}

uint8_t TypeCode(const Var* var) {
  return var->data ? var->data->type : uint8_t{kTypeUnknown};
}

// A variable without storage counts as dimension 0. It therefore passes the "not an array" test
// and is rejected for its type instead.
int Dimension(const Var* var) { return var->data ? EffectiveDims(var) : 0; }

bool IsCharacterArray(Var* var) {
  return TypeCode(var) == kTypeByte && Dimension(var) == 1 && !VekIsNull(var);
}

// The reason message of a failed check, or -1 when [var] passes.
int CheckFailure(Var* var, int check) {
  // The dimension is judged before the type, so an int array given to VekCheckLong is refused as
  // an array although its type is int. Check codes are compared whole, not as bits: 1 | 4 makes 5,
  // which matches no case and passes anything.
  const bool scalarCheck = check == VekCheckWhole || check == VekCheckNumeric ||
                           check == VekCheckLong || check == VekCheckStruct;
  if (scalarCheck && Dimension(var) != 0) return kMsgHintNotArray;
  const uint8_t type = TypeCode(var);
  switch (check) {
    case VekCheckWhole:
      return type == kTypeByte || type == kTypeInt ? -1 : kMsgHintWholeNumber;
    case VekCheckNumeric:
      return IsNumericType(type) ? -1 : kMsgHintNumeric;
    case VekCheckLong:
      return type == kTypeInt ? -1 : kMsgHintLong;
    case VekCheckString:
    case VekCheckByteArray:
      return IsCharacterArray(var) ? -1 : kMsgHintCharArray;
    case VekCheckArray:
      return type != kTypeUnknown && Dimension(var) != 0 ? -1 : kMsgHintArray;
    case VekCheckStruct:
      return type == kTypeStruct ? -1 : kMsgHintStructure;
    default:
      return -1;
  }
}

// Names longer than this are passed over in message 5002.
constexpr size_t kCheckNameSize = 97;

// Raises 5002; [parameter] is 1-based, 0 for none.
void RaiseCheckFailure(Context* context, Var* var, uint32_t parameter,
                       int reason) {
  char number[16] = "";
  if (parameter) snprintf(number, sizeof number, " %u", parameter);
  char name[kCheckNameSize];
  char named[kCheckNameSize + 3] = "";
  if (VariableName(var, context, name, sizeof name)) {
    snprintf(named, sizeof named, "(%s) ", name);
  }
  RaiseErrorIfNone(context, kMsgParameterError, number, named,
                   RunningFunctionName(context), MessageText(reason));
}

// The arguments that pass most often, told without working out a reason:
// a scalar that is no element, a byte array seen from inside its buffer.
bool PassesQuickly(Var* var, int check) {
  const VarData* data = var->data;
  if (!data || IsElementHandle(var)) return false;
  if (data->dims == 0) {
    switch (check) {
      case VekCheckNumeric:
        return IsNumericType(data->type);
      case VekCheckStruct:
        return data->type == kTypeStruct;
      case VekCheckLong:
        return data->type == kTypeInt;
      default:
        return false;
    }
  }
  return check == VekCheckString && data->type == kTypeByte &&
         data->dims == 1 && ContainsIndex(data, var->index);
}

// The check of an argument that did not pass quickly, kept out of line so
// that the usual pass stays small enough to sit in every caller.
[[gnu::noinline]] bool CheckVarSlowly(Context* context, Var* var, int check,
                                      uint32_t parameter) {
  const int reason = CheckFailure(var, check);
  if (reason >= 0) {
    RaiseCheckFailure(context, var, parameter, reason);
    return false;
  }
  if (check == VekCheckString) MarkString(ArrayStorage(var));
  return true;
}

inline bool CheckVar(Context* context, Var* var, int check,
                     uint32_t parameter) {
  if (PassesQuickly(var, check)) {
    if (check == VekCheckString) MarkString(var->data);
    return true;
  }
  return CheckVarSlowly(context, var, check, parameter);
}

}  // namespace

uint32_t VekFuncVarCount(Context* vekcontext) { return vekcontext->argc; }

Var* VekFuncVar(Context* vekcontext, uint32_t ParameterOffset) {
  return Argument(vekcontext, ParameterOffset);
}

Var* VekFuncVarCheck(Context* vekcontext, uint32_t ParameterOffset, int check) {
  Var* var = VekFuncVar(vekcontext, ParameterOffset);
  if (!var || !check) return var;
  // Offsets count from 0 but the message counts from 1, so offset 0 is reported as parameter 1.
  return CheckVar(vekcontext, var, check, ParameterOffset + 1) ? var : nullptr;
}

bool VekVarCheck(Context* vekcontext, Var* var, int check) {
  // With a check other than VekCheckNone, var must not be null, since the check reads its storage
  // at once.
  return !check || CheckVar(vekcontext, var, check, 0);
}

bool VekPassesAsItLies(Var* var, int check) {
  if (!PassesQuickly(var, check)) return false;
  if (check != VekCheckString) return true;
  const VarData* data = var->data;
  return data->isString &&
         static_cast<const uint8_t*>(data->value.buffer)[data->count - 1] == 0;
}

// -- Reading and writing values -------------------------------------------

int8_t VekDataType(Var* var) { return static_cast<int8_t>(TypeCode(var)); }

uint32_t VekDimension(Var* var) {
  return static_cast<uint32_t>(Dimension(var));
}

uint8_t VekGetByte(Var* var) { return GetByte(var); }
int32_t VekGetLong(Var* var) { return GetInt(var); }
double VekGetFloat(Var* var) { return GetFloat(var); }

bool VekIsNumeric(Var* var) { return IsNumericType(TypeCode(var)); }

void VekPutByte(Var* var, uint8_t b) { SetByte(var, b); }
void VekPutLong(Var* var, int32_t n) { SetInt(var, n); }
void VekPutFloat(Var* var, double x) { SetFloat(var, x); }

bool VekAssign(Context* vekcontext, Var* dst, Var* src) {
  return Assign(dst, vekcontext, src);
}

void VekPutByteAt(Var* var, uint8_t b, int32_t offset) {
  SetByteElement(var, offset, b);
}

int32_t VekGetLongAt(Var* var, int32_t offset) {
  return GetIntElement(var, offset);
}

bool VekGetBool(Context* vekcontext, Var* var, bool* result) {
  return Boolean(var, vekcontext, result);
}

bool VekIsNull(Var* var) { return IsNull(var); }

void* VekDataPtr(Var* var) { return ValuePtr(var); }

// Out of range the element is made to exist rather than handing out an
// address outside the buffer.
void* VekElementPtr(Var* var, int32_t offset) {
  return ElementPtr(var, offset);
}

// Offset 0 is the element at the view, not the start of the buffer: a view at index 3 yields the
// address of element 3.
void* VekArrayPtr(Var* var) { return VekElementPtr(var, 0); }

void VekPutBytes(Var* var, const void* data, int32_t offset, uint32_t count) {
  // A count of 0 leaves the array untouched: it does not grow to offset, and data is not read.
  if (count) WriteBytes(var, data, count, offset);
}

void VekSetSpan(Var* var, int32_t minOffset, int32_t maxOffset) {
  SetSpan(var, minOffset, maxOffset);
}

int32_t VekGetSpan(Var* var, int32_t* minOffsetOut) {
  // A caller that needs only the upper bound may pass null for minOffsetOut.
  int32_t min = 0;
  const int32_t max = GetSpan(var, &min);
  if (minOffsetOut) *minOffsetOut = min;
  return max;
}

bool VekSetType(Context* vekcontext, Var* var, int type, int dims) {
  return SetTypeAndDims(var, vekcontext, static_cast<uint8_t>(type), dims);
}

void VekMarkString(Var* var) {
  if (VarData* storage = ArrayStorage(var)) MarkString(storage);
}

void VekUndefine(Var* var) { UndefineVar(var); }

void VekClearArray(Var* var) {
  VarData* storage = ArrayStorage(var);
  // Scalars are left as they are. Given a row of a multi-dimensional array, only that row loses
  // its elements.
  if (storage && storage->dims >= 1) ClearArray(storage);
}

Var* VekCreateVar(int type, int dims) {
  Var* var = NewVar();
  InitVar(var, static_cast<uint8_t>(type), static_cast<uint8_t>(dims));
  return var;
}

Var* VekCreateLong(int32_t n) {
  Var* var = NewVar();
  NewIntVar(var, n);
  return var;
}

void VekDestroyVar(Var* var) {
  if (var) ReleaseVar(var);
}

Var* VekOffsetVar(Var* var, int32_t offset) {
  Var* view = NewVar();
  // The flag tells ElementOf which handle to make: false for a view, true for an element handle as
  // in VekElementVar.
  ElementOf(view, var, false, offset);
  return view;
}

Var* VekElementVar(Var* var, int32_t offset) {
  Var* element = NewVar();
  if (!ElementOf(element, var, true, offset)) {
    ReleaseVar(element);
    return nullptr;
  }
  return element;
}

int VekCompare(Var* a, Var* b) { return Compare(a, b); }

MemberList* VekStructMembers(Var* var) { return MemberListOf(var); }

Var* VekNextMember(MemberList* members, Var* prevMember, const char** nameOut) {
  // A null list behaves like one without members, so a loop over it ends at once.
  return members ? NextMember(members, prevMember, nameOut) : nullptr;
}

Var* VekStructMember(MemberList* members, const char* name, bool create,
                     int type, int dims) {
  // Even with create set, a null list gives null, as there is nothing to append to.
  if (!members) return nullptr;
  return FindMember(members, name, create, static_cast<uint8_t>(type),
                    static_cast<uint8_t>(dims));
}

Var* VekFindGlobal(Context* vekcontext, const char* name) {
  return FindVarForName(vekcontext, name);
}

Var* VekCreateGlobal(Context* vekcontext, const char* name) {
  return CreateVarForName(vekcontext, name);
}

// -- Return value ---------------------------------------------------------

void VekReturnVar(Context* vekcontext, Var* var, int mode) {
  SetReturn(vekcontext, var, mode);
}

void VekReturnLong(Context* vekcontext, int32_t n) {
  ReturnNumber(vekcontext, IntNumber(n));
}

void VekReturnFloat(Context* vekcontext, double x) {
  ReturnNumber(vekcontext, FloatNumber(x));
}

// -- Calling functions ----------------------------------------------------

FunctionRecord* VekFindFunction(Context* vekcontext, const char* name,
                                bool complain) {
  // The record made for a library row is listed where the list is owned,
  // so it outlives this call and later lookups find it. The owner is the
  // one the context keeps: a walk up the chain costs the call depth.
  FunctionRecord* function =
      FindFunction(FunctionListOwner(vekcontext), name, false);
  if (!function && complain)
    RaiseErrorIfNone(vekcontext, kMsgFunctionNotFound, name);
  return function;
}

// The arguments live here rather than on an evaluation stack, so that a
// list may be kept across other calls and pushes; they go onto a stack
// only for the call itself.
struct VekArgList {
  struct Entry {
    Var* var;
    // Decides whether VekArgListFree releases var. A Var added as not owned must stay alive for as
    // long as the list is called with it.
    bool owned;
  };
  static constexpr uint32_t kInlineEntries = 8;
  Entry inlineEntries[kInlineEntries];
  // This may point into the struct itself, so a list must be handled by pointer and never copied
  // by value.
  Entry* entries;  // inlineEntries, or an allocation when more are added
  uint32_t count;
  uint32_t capacity;
  Var* result;
  // False when the function returned a borrowed Var, which the list must then not release.
  bool resultOwned;
};

namespace {

values::Pool<VekArgList> g_argLists;

// A borrowed result is only forgotten. Clearing both fields makes a second call harmless, so both
// the next call and the final free can use this.
void ReleaseResult(VekArgList* list) {
  if (list->result && list->resultOwned) ReleaseVar(list->result);
  list->result = nullptr;
  list->resultOwned = false;
}

// ReleaseResult before a call: a number the last call returned gives its
// storage to the temporaries, where this call's number finds it (a
// comparator called for every pair of a sort would make one each time).
void RecycleResult(VekArgList* list) {
  if (list->result && list->resultOwned) ReleaseTemp(list->result);
  list->result = nullptr;
  list->resultOwned = false;
}

}  // namespace

VekArgList* VekArgListNew() {
  // Only entries and capacity are set below, so the code depends on the pool handing out the other
  // fields zeroed.
  VekArgList* list = g_argLists.Allocate();
  list->entries = list->inlineEntries;
  list->capacity = VekArgList::kInlineEntries;
  return list;
}

void VekArgListAdd(VekArgList* list, Var* var, bool owned) {
  // Capacity doubles when full: the ninth argument moves eight entries into an allocation of 16,
  // and the seventeenth moves to 32. Only an earlier allocation is freed, never the inline
  // entries.
  if (list->count == list->capacity) {
    const uint32_t capacity = list->capacity * 2;
    auto* entries = static_cast<VekArgList::Entry*>(
        values::AllocateOrDie(capacity * sizeof(VekArgList::Entry)));
    std::memcpy(entries, list->entries,
                list->count * sizeof(VekArgList::Entry));
    if (list->entries != list->inlineEntries) std::free(list->entries);
    list->entries = entries;
    list->capacity = capacity;
  }
  list->entries[list->count++] = {var, owned};
}

namespace {

// Calls [function] with the list. Given [number], a plain number returned
// comes back there (its type 0 otherwise) and no Var is made for it; any
// other value becomes the list's result.
bool CallWithList(Context* vekcontext, FunctionRecord* function,
                  VekArgList* list, Number* number) {
  RecycleResult(list);
  EvalStack stack;
  OpenStack(&stack);
  for (uint32_t k = 0; k < list->count; ++k) {
    PushVar(&stack, list->entries[k].var, kStackBorrowed);
  }
  if (number) number->type = 0;
  if (CallFunction(function, vekcontext, &stack, list->count, number) &&
      (!number || number->type == 0)) {
    StackKind kind;
    list->result = TakeTop(&stack, &kind);
    list->resultOwned = kind == kStackOwnedVar;
  }
  ReleaseStack(&stack);  // the list keeps the arguments
  return vekcontext->state == kStateNone;
}

}  // namespace

bool VekCallFunction(Context* vekcontext, FunctionRecord* function,
                     VekArgList* list, Var** resultOut) {
  const bool ok = CallWithList(vekcontext, function, list, nullptr);
  if (resultOut) *resultOut = list->result;
  return ok;
}

bool VekCallFunctionLong(Context* vekcontext, FunctionRecord* function,
                         VekArgList* list, int32_t* number, bool* isNumber,
                         Var** resultOut) {
  Number n;
  const bool ok = CallWithList(vekcontext, function, list, &n);
  *isNumber = n.type != 0;
  if (n.type == kTypeInt) *number = n.value.i;
  if (n.type == kTypeFloat) *number = FloatToInt(n.value.f);
  *resultOut = list->result;
  return ok;
}

void VekArgListFree(VekArgList* list) {
  if (!list) return;
  ReleaseResult(list);
  for (uint32_t k = 0; k < list->count; ++k) {
    // Each owned entry is released once, so the same Var must not be added twice as owned.
    if (list->entries[k].owned) ReleaseVar(list->entries[k].var);
  }
  if (list->entries != list->inlineEntries) std::free(list->entries);
  g_argLists.Free(list);
}

// -- Constants, code and the context --------------------------------------

void VekDefineLong(Context* vekcontext, const char* name, int32_t n) {
  DefineInteger(vekcontext->defines, name, n);
}

void VekDefineText(Context* vekcontext, const char* name, const char* text) {
  DefineText(vekcontext->defines, name, text);
}

bool VekInterpret(Context* vekcontext, const char* source, bool callMain,
                  int mode, Context* callerContext, int* result) {
  // A null callerContext is how Interpret asks for code that does not inherit the caller's locals.
  return RunCode(vekcontext, source, callMain, mode, callerContext, result);
}

Context* VekCallerContext(Context* vekcontext) { return vekcontext->parent; }

ConsoleWindow* VekConsole(Context* vekcontext) { return vekcontext->window; }

void VekRequestExit(Context* vekcontext, int32_t code) {
  RequestExit(vekcontext, code);
}

void VekUpdateEnvironment(Context* vekcontext) {
  EnvironmentObject* environment = vekcontext->environment;
  if (environment && environment->updateProcess) {
    environment->updateProcess(environment);
  }
}

void VekRaiseError(Context* vekcontext) { RaiseError(vekcontext, 0); }

// -- Window procedures ----------------------------------------------------

Context* VekActiveContext(Context* vekcontext) {
  Context* context = vekcontext;
  while (context->child) context = context->child;
  return context;
}

bool VekStatePending(Context* vekcontext) {
  return vekcontext->state != kStateNone;
}

bool VekBreakRequested() { return g_breakFlag.load(std::memory_order_relaxed); }

bool VekQuitRequested() { return g_quitFlag.load(std::memory_order_relaxed); }

void VekEnterWindowProcedure() { ++g_windowProcedureNesting; }

void VekLeaveWindowProcedure() { --g_windowProcedureNesting; }
