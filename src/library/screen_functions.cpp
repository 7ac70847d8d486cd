// The screen functions of the core library: clearing the console, its
// cursor and its size.
#include "library/screen_functions.h"

#include <cstdint>

#include "console/console.h"
#include "library/vek_library.h"
#include "values/var.h"

namespace {

// A new structure {col, row}.
void ReturnColumnRow(Context* vekcontext, int32_t column, int32_t row) {
  Var* result = VekCreateVar(kTypeStruct, 0);
  MemberList* members = VekStructMembers(result);
  VekPutLong(VekStructMember(members, "col", true, kTypeInt, 0), column);
  VekPutLong(VekStructMember(members, "row", true, kTypeInt, 0), row);
  VekReturnVar(vekcontext, result, VekReturnOwned);
}

// A value not below [limit], compared as unsigned so that negative values
// count as large, becomes the last one.
int32_t ClampBelow(int32_t value, int32_t limit) {
  if (static_cast<uint32_t>(value) >= static_cast<uint32_t>(limit))
    return limit - 1;
  return value;
}

}  // namespace

// ScreenClear()
void Lib_ScreenClear(Context* vekcontext) {
  ConsoleClearPage(VekConsole(vekcontext));
}

// ScreenCursor([column[, row]])
void Lib_ScreenCursor(Context* vekcontext) {
  ConsoleWindow* console = VekConsole(vekcontext);
  int column = 0, row = 0;
  ConsoleGetCursor(console, &column, &row);
  uint32_t count = VekFuncVarCount(vekcontext);
  if (count > 0) {
    int columns = 0, rows = 0;
    ConsoleGetSize(console, &columns, &rows);
    Var* c = VekFuncVarCheck(vekcontext, 0, VekCheckNumeric);
    if (!c) return;
    column = ClampBelow(VekGetLong(c), columns);
    if (count > 1) {
      Var* r = VekFuncVarCheck(vekcontext, 1, VekCheckNumeric);
      if (!r) return;
      row = VekGetLong(r);
    }
    row = ClampBelow(row, rows);
    ConsoleSetCursor(console, column, row);
  }
  ReturnColumnRow(vekcontext, column, row);
}

// ScreenSize([columns, rows[, lineLimit]])
void Lib_ScreenSize(Context* vekcontext) {
  ConsoleWindow* console = VekConsole(vekcontext);
  uint32_t count = VekFuncVarCount(vekcontext);
  if (count > 0) {
    Var* c = VekFuncVarCheck(vekcontext, 0, VekCheckNumeric);
    if (!c) return;
    Var* r = VekFuncVarCheck(vekcontext, 1, VekCheckNumeric);
    if (!r) return;
    Var* limit = nullptr;
    if (count > 2) {
      limit = VekFuncVarCheck(vekcontext, 2, VekCheckNumeric);
      if (!limit) return;
    }
    ConsoleSetSize(console, VekGetLong(c), VekGetLong(r));
    if (limit) ConsoleSetLineLimit(console, VekGetLong(limit));
  }
  int columns = 0, rows = 0;
  ConsoleGetSize(console, &columns, &rows);
  ReturnColumnRow(vekcontext, columns, rows);
}
