// The OLE automation library: its constants, its table and the checks each
// call starts with; the platform side (OlePlatform) does the COM work.
#include "winlib/ole_automation.h"

namespace {

// Reports [message] and returns -1, as the library does for a call it
// cannot make.
void ReturnFailure(Context* vekcontext, int message) {
  VekLibErrorPrintf(vekcontext, MessageText(message));
  VekReturnLong(vekcontext, -1);
}

// OLEInvoke(object, member, flags, arguments...)
void Lib_OLEInvoke(Context* vekcontext) {
  Var* object = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!object) return;
  Var* member = VekFuncVarCheck(vekcontext, 1, VekCheckString);
  if (!member) return;
  Var* flags = VekFuncVarCheck(vekcontext, 2, VekCheckWhole);
  if (!flags) return;
  void* data = VekLibData(vekcontext);
  if (!data) return ReturnFailure(vekcontext, kMsgOleNotInitialized);
  const int32_t flagsValue = VekGetLong(flags);
  if (flagsValue != kOleMethod && flagsValue != kOlePropertyGet &&
      flagsValue != kOlePropertyPut) {
    return ReturnFailure(vekcontext, kMsgOleBadFlags);
  }
  kOlePlatform.invoke(vekcontext, data, TextOf(object), TextOf(member),
                      flagsValue);
}

// OLEFreeObject(object)
void Lib_OLEFreeObject(Context* vekcontext) {
  Var* object = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!object) return;
  void* data = VekLibData(vekcontext);
  if (!data) return ReturnFailure(vekcontext, kMsgOleNotInitialized);
  kOlePlatform.freeObject(vekcontext, data, TextOf(object));
}

const LibraryFunction kOleFunctions[] = {
    {"OLEInvoke", Lib_OLEInvoke, 3, -1},
    {"OLEFreeObject", Lib_OLEFreeObject, 1, 1},
    {nullptr, nullptr, 0, 0},
};

}  // namespace

void RegisterOleAutomationLibrary(Context* vekcontext) {
  VekDefineLong(vekcontext, "DISPATCH_METHOD", kOleMethod);
  VekDefineLong(vekcontext, "DISPATCH_PROPERTYGET", kOlePropertyGet);
  VekDefineLong(vekcontext, "DISPATCH_PROPERTYPUT", kOlePropertyPut);
  VekAddLibrary(vekcontext, kOleFunctions, kOlePlatform.LibInit,
                kOlePlatform.LibTerm);
}
