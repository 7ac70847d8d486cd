// The variable-argument library: va_start, va_arg and va_end on the
// arguments of the calling function.
#include "base/context.h"
#include "library/vek_library.h"
#include "stdlib/standard_libraries.h"
#include "stdlib/va_list.h"
#include "values/var.h"

namespace {

// Makes [ap] a one-dimensional byte array holding the list; false after
// 1609 or 1610.
bool WriteVaList(Context* vekcontext, Var* ap, Context* context,
                 uint32_t first) {
  if (!VekSetType(vekcontext, ap, kTypeByte, 1)) return false;
  uint8_t bytes[kVaListSize];
  EncodeVaList(context, first, bytes);
  VekPutBytes(ap, bytes, 0, kVaListSize);
  return true;
}

// Rewrites the argument number of a valid list in place.
void SetVaListFirst(Var* ap, const VaList& list, uint32_t first) {
  uint8_t bytes[kVaListSize];
  EncodeVaList(list.context, first, bytes);
  VekPutBytes(ap, bytes + 4, 4, 4);
}

void RaiseInvalidVaList(Context* vekcontext) {
  VekLibErrorPrintf(vekcontext, MessageText(kMsgInvalidVaList));
}

// va_start(ap [, last]): the number of variable arguments.
void Lib_va_start(Context* vekcontext) {
  Var* ap = VekFuncVar(vekcontext, 0);
  if (!ap) return;
  Context* caller = VekCallerContext(vekcontext);
  const uint32_t argc = VekFuncVarCount(caller);
  uint32_t first = 0;
  if (VekFuncVarCount(vekcontext) > 1) {
    Var* last = VekFuncVar(vekcontext, 1);
    if (!last) return;
    while (first < argc && VekFuncVar(caller, first) != last) ++first;
    if (first == argc) {
      VekLibErrorPrintf(vekcontext, MessageText(kMsgNotInVaList));
      return;
    }
    ++first;  // the argument after last
  }
  if (!WriteVaList(vekcontext, ap, caller, first)) return;
  VekReturnLong(vekcontext, static_cast<int32_t>(argc - first));
}

void ReturnArgument(Context* vekcontext, const VaList& list, uint32_t k) {
  Var* arg = VaListArgument(vekcontext, list, k);
  if (arg) VekReturnVar(vekcontext, arg, VekReturnBorrowed);
}

// va_arg(), va_arg(k), va_arg(ap), va_arg(ap, k): the argument itself, so
// that the call can be assigned to.
void Lib_va_arg(Context* vekcontext) {
  const uint32_t count = VekFuncVarCount(vekcontext);
  Context* caller = VekCallerContext(vekcontext);
  if (count == 0) {
    VekReturnLong(vekcontext, static_cast<int32_t>(VekFuncVarCount(caller)));
    return;
  }
  Var* ap = VekFuncVar(vekcontext, 0);
  if (!ap) return;
  VaList list;
  if (count == 1) {
    if (DecodeVaList(vekcontext, ap, &list)) {
      Var* arg = VaListArgument(vekcontext, list, 0);
      if (!arg) return;
      SetVaListFirst(ap, list, list.first + 1);
      VekReturnVar(vekcontext, arg, VekReturnBorrowed);
      return;
    }
    // Not a va_list: an argument number of the caller. Anything that is
    // not a number either is reported as the list it was meant to be.
    if (!VekIsNumeric(ap) || VekDimension(ap) != 0) {
      RaiseInvalidVaList(vekcontext);
      return;
    }
    const VaList whole{caller, 0};
    ReturnArgument(vekcontext, whole, static_cast<uint32_t>(VekGetLong(ap)));
    return;
  }
  if (!DecodeVaList(vekcontext, ap, &list)) {
    RaiseInvalidVaList(vekcontext);
    return;
  }
  Var* k = VekFuncVarCheck(vekcontext, 1, VekCheckNumeric);
  if (!k) return;
  ReturnArgument(vekcontext, list, static_cast<uint32_t>(VekGetLong(k)));
}

// va_end(ap): the shape is enough, so a list outliving its function can
// still be ended.
void Lib_va_end(Context* vekcontext) {
  Var* ap = VekFuncVar(vekcontext, 0);
  if (!ap) return;
  if (!HasVaListShape(ap)) {
    RaiseInvalidVaList(vekcontext);
    return;
  }
  VekUndefine(ap);
}

const LibraryFunction kVarargsFunctions[] = {
    {"va_start", Lib_va_start, 1, 2},
    {"va_arg", Lib_va_arg, 0, 2},
    {"va_end", Lib_va_end, 1, 1},
    {nullptr, nullptr, 0, 0},
};

}  // namespace

void RegisterVariableArgumentsLibrary(Context* vekcontext) {
  VekAddLibrary(vekcontext, kVarargsFunctions, nullptr, nullptr);
}
