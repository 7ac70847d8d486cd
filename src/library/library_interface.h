// The library interface: everything a built-in library is written against.
// A new library needs only this header.
//
// Writing a library, in short:
//
//   static void Lib_twice(Context* vekcontext) {
//     Var* n = VekFuncVarCheck(vekcontext, 0, VekCheckNumeric);
//     if (!n) return;  // 5002 (or 1404) has been raised
//     VekReturnLong(vekcontext, VekGetLong(n) * 2);
//   }
//   static const LibraryFunction kMyFunctions[] = {
//       {"twice", Lib_twice, 1, 1},
//       {nullptr, nullptr, 0, 0},
//   };
//   void RegisterMyLibrary(Context* vekcontext) {
//     VekDefineLong(vekcontext, "MY_CONSTANT", 7);  // constants first
//     VekAddLibrary(vekcontext, kMyFunctions, nullptr, nullptr);
//   }
//
// and a call of RegisterMyLibrary in builtin_libraries.cpp, in its place.
//
// Rules a handler follows:
// - Check the arguments first; an operation that fails has raised the error
//   already, so the handler just returns, setting no return value.
// - Report its own errors with VekLibErrorPrintf and a message text from
//   driver/messages.h (MessageText), then return.
// - Keep per-run state in the library data made by LibInit (VekLibData),
//   never in statics: every program context has its own.
#pragma once

#include <cstdint>

#include "base/errors.h"  // VekLibErrorPrintf
#include "engine/library_records.h"

struct Context;
struct Var;
struct FunctionRecord;
struct MemberList;
struct ConsoleWindow;

// -- Registering a library ------------------------------------------------

// Creates the record at the head of the context's list; LibInit (when not
// null) runs at once with null parent data.
void VekAddLibrary(Context* vekcontext, const LibraryFunction* LFunctionList,
                   VekLibInit LibInit, VekLibTerm LibTerm);

// The data of the library whose function is running.
void* VekLibData(Context* vekcontext);

// -- Arguments ------------------------------------------------------------

// ORDER CHECK: the values, and the reason texts VekFuncVarCheck uses.
enum VekCheck : uint8_t {
  VekCheckNone = 0,
  VekCheckWhole = 1,       // not an array; byte or int
  VekCheckNumeric = 2,     // not an array; byte, int or float
  VekCheckLong = 4,        // not an array; int
  VekCheckString = 8,      // non-null 1-D byte array; marked a string
  VekCheckByteArray = 16,  // as VekCheckString, not marked
  VekCheckArray = 32,      // defined, dimension at least 1
  VekCheckStruct = 64,     // not an array; structure
};

uint32_t VekFuncVarCount(Context* vekcontext);

// Argument [ParameterOffset] (0 is the first): the caller's own variable
// when it passed one. Null after raising 1404.
Var* VekFuncVar(Context* vekcontext, uint32_t ParameterOffset);

// VekFuncVar and then [check]; null after raising 1404 or 5002 (which names
// the parameter and, when it has one, the variable).
Var* VekFuncVarCheck(Context* vekcontext, uint32_t ParameterOffset, int check);

// The same check on a Var the library holds already; 5002 then carries no
// parameter number.
bool VekVarCheck(Context* vekcontext, Var* var, int check);

// True when [var] passes [check] and the check would change nothing (a
// string already marked and terminated), as a quick handler needs; false
// says only that the full check must run.
bool VekPassesAsItLies(Var* var, int check);

// -- Reading and writing values -------------------------------------------

int8_t VekDataType(Var* var);
uint32_t VekDimension(Var* var);  // effective dimension
uint8_t VekGetByte(Var* var);
int32_t VekGetLong(Var* var);
double VekGetFloat(Var* var);
bool VekIsNumeric(Var* var);  // the type only; the dimension is not tested
void VekPutByte(Var* var, uint8_t b);
void VekPutLong(Var* var, int32_t n);
void VekPutFloat(Var* var, double x);
bool VekAssign(Context* vekcontext, Var* dst, Var* src);

// Element access at [offset] from the view; the array grows to include it.
void VekPutByteAt(Var* var, uint8_t b, int32_t offset);
int32_t VekGetLongAt(Var* var, int32_t offset);

// The language's truth value into [result]; false after raising 1606,
// 1607 or 1608.
bool VekGetBool(Context* vekcontext, Var* var, bool* result);

// Scalar: numeric and 0. Array: no buffer.
bool VekIsNull(Var* var);

// The scalar's bytes, or an element handle's element.
void* VekDataPtr(Var* var);
// The bytes of the element at view + [offset]. Callers make the range
// they use exist (VekSetSpan, VekPutBytes); the element itself is grown
// into the array rather than handed out from outside the buffer.
void* VekElementPtr(Var* var, int32_t offset);
void* VekArrayPtr(Var* var);

// Copies [count] elements from [data] to view + [offset] onwards, growing
// the array (never shrinking it); a string stays terminated.
void VekPutBytes(Var* var, const void* data, int32_t offset, uint32_t count);

// Makes the valid offsets from the view exactly minOffset .. maxOffset.
void VekSetSpan(Var* var, int32_t minOffset, int32_t maxOffset);
// The largest valid offset from the view; the smallest goes to
// [minOffsetOut] (zero or negative).
int32_t VekGetSpan(Var* var, int32_t* minOffsetOut);

bool VekSetType(Context* vekcontext, Var* var, int type, int dims);
void VekMarkString(Var* var);
void VekUndefine(Var* var);
// Frees the buffer; the storage stays a typed array with no elements.
void VekClearArray(Var* var);

// New Vars owned by the caller (release with VekDestroyVar unless returned
// with VekReturnOwned or handed to an argument list as owned).
Var* VekCreateVar(int type, int dims);
Var* VekCreateLong(int32_t n);
void VekDestroyVar(Var* var);  // null is ignored
// A view handle on var's storage at view + [offset] (grown to include it).
Var* VekOffsetVar(Var* var, int32_t offset);
// An element handle on var's storage at view + [offset]; null when indexing
// a scalar would give its array more than 255 dimensions.
Var* VekElementVar(Var* var, int32_t offset);

// The language's three-way comparison: negative, 0 or positive.
int VekCompare(Var* a, Var* b);

// Structure members in creation order. The Vars belong to the list.
MemberList* VekStructMembers(Var* var);
// The member after [prevMember] (the first for null), its name in
// [nameOut]; null after the last.
Var* VekNextMember(MemberList* members, Var* prevMember, const char** nameOut);
// The member called [name]; with [create] a missing one is appended.
Var* VekStructMember(MemberList* members, const char* name, bool create,
                     int type, int dims);

// Variables by name: no lower-case letter means the environment table.
Var* VekFindGlobal(Context* vekcontext, const char* name);
Var* VekCreateGlobal(Context* vekcontext, const char* name);

// -- Return value ---------------------------------------------------------

enum VekReturnMode : uint8_t {
  VekReturnOwned = 0,     // the interpreter releases [var] after use
  VekReturnCopy = 1,      // a copy is returned; the library keeps [var]
  VekReturnBorrowed = 2,  // [var] itself, assignable; nobody releases it
};

void VekReturnVar(Context* vekcontext, Var* var, int mode);
void VekReturnLong(Context* vekcontext, int32_t n);
void VekReturnFloat(Context* vekcontext, double x);

// -- Calling functions ----------------------------------------------------

// A script function first, then the libraries; [complain] raises 1403.
FunctionRecord* VekFindFunction(Context* vekcontext, const char* name,
                                bool complain);

struct VekArgList;
VekArgList* VekArgListNew();
// Appends [var]; with [owned] the list releases it when freed.
void VekArgListAdd(VekArgList* list, Var* var, bool owned);
// Calls [function] with the list; [resultOut] gets the returned Var (kept
// by the list until it is freed or called again) or null. True when the
// context's state is 0 afterwards.
bool VekCallFunction(Context* vekcontext, FunctionRecord* function,
                     VekArgList* list, Var** resultOut);
// VekCallFunction for a caller that reads the result only as an int, as
// VekGetLong reads it (a comparator's): a plain int or float returned
// comes back in [*number] with [*isNumber] true and no Var made for it;
// anything else, [*isNumber] false, as VekCallFunction gives it in
// [*resultOut]. The function called sees no difference.
bool VekCallFunctionLong(Context* vekcontext, FunctionRecord* function,
                         VekArgList* list, int32_t* number, bool* isNumber,
                         Var** resultOut);
void VekArgListFree(VekArgList* list);

// -- Constants, code and the context --------------------------------------

// A define whose text is n in decimal ("-1" for -1).
void VekDefineLong(Context* vekcontext, const char* name, int32_t n);
void VekDefineText(Context* vekcontext, const char* name, const char* text);

// Loads and runs code (a file or program text, by [mode]).
bool VekInterpret(Context* vekcontext, const char* source, bool callMain,
                  int mode, Context* callerContext, int* result);

// The context that made this call.
Context* VekCallerContext(Context* vekcontext);

// The console window of the program (null where there is none).
ConsoleWindow* VekConsole(Context* vekcontext);

// Ends the program with [code] as exit does (unless an error or exit is
// pending): the running statements stop and pass it up.
void VekRequestExit(Context* vekcontext, int32_t code);

// [routine](vekcontext, data) runs when the program context goes, newest
// first.
void VekAddTermination(Context* vekcontext, VekTerminationRoutine routine,
                       void* data);

// Makes the process environment agree with the environment table, before
// a library function uses or changes the process environment.
void VekUpdateEnvironment(Context* vekcontext);

// Error state without a message (only the position line is written).
void VekRaiseError(Context* vekcontext);

// -- Window procedures ----------------------------------------------------

// The innermost context now running below [vekcontext] (following the
// calls in progress from it): where a call made from outside the script,
// such as a window procedure's, belongs.
Context* VekActiveContext(Context* vekcontext);

// True when an error or an exit is on its way up through the context.
bool VekStatePending(Context* vekcontext);

// The process-wide break flag (Ctrl+Break, abort) and quit flag (the
// console closed, abort); reading leaves them set.
bool VekBreakRequested();
bool VekQuitRequested();

// Brackets a script function called as a window procedure: while one runs,
// statements pump no window messages.
void VekEnterWindowProcedure();
void VekLeaveWindowProcedure();
