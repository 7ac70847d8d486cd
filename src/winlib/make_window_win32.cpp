// MakeWindow: a window of the shared script class, of a class described by
// a structure, or of an existing class, handled by a script function.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "library/vek_library.h"
#include "winlib/window_arguments_win32.h"
#include "winlib/window_records_win32.h"

namespace {

// Parameters in the order MakeWindow takes them.
enum : uint32_t {
  kParent,
  kClass,
  kFunction,
  kTitle,
  kStyle,
  kX,
  kY,
  kWidth,
  kHeight,
  kCreateData,
  kUserData,
};

bool IntMember(MemberList* members, const char* name, int32_t* value) {
  Var* member = VekStructMember(members, name, false, 0, 0);
  if (!member || !VekIsNumeric(member) || VekDimension(member) != 0)
    return false;
  *value = VekGetLong(member);
  return true;
}

// Registers the class [description] describes, named after its own name
// buffer; false when it cannot be registered.
bool RegisterOwnClass(Var* description, WindowRecord* prepared) {
  char* name = static_cast<char*>(malloc(16));
  if (!name) return false;
  snprintf(name, 16, "VekTmp%08lX",
           static_cast<unsigned long>(reinterpret_cast<uintptr_t>(name)));
  WNDCLASSA windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MyClassWindowProcedure;
  windowClass.cbWndExtra = sizeof(LONG);
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = name;
  MemberList* members = VekStructMembers(description);
  int32_t value = 0;
  if (IntMember(members, "style", &value)) windowClass.style = value & 0xFFFF;
  if (IntMember(members, "icon", &value))
    windowClass.hIcon = reinterpret_cast<HICON>(static_cast<intptr_t>(value));
  if (IntMember(members, "cursor", &value))
    windowClass.hCursor =
        reinterpret_cast<HCURSOR>(static_cast<intptr_t>(value));
  if (IntMember(members, "background", &value))
    windowClass.hbrBackground =
        reinterpret_cast<HBRUSH>(static_cast<intptr_t>(value));
  if (!RegisterClassA(&windowClass)) {
    free(name);
    return false;
  }
  prepared->classKind = WindowClassKind::kOwn;
  prepared->className = name;
  return true;
}

// The class argument: an existing class's name (in [existing]), the shared
// class (undefined or null) or a structure describing a class (in
// [description]). False after 5002.
bool ClassArgument(Context* vekcontext, WindowRecord* prepared,
                   std::string* existing, Var** description) {
  Var* argument = VekFuncVar(vekcontext, kClass);
  if (!argument) return false;
  *description = nullptr;
  if (VekDataType(argument) == VekTypeUnknown || VekIsNull(argument)) {
    prepared->classKind = WindowClassKind::kShared;
    return true;
  }
  if (VekDataType(argument) == VekTypeStruct && VekDimension(argument) == 0) {
    *description = argument;
    return true;
  }
  if (!VekFuncVarCheck(vekcontext, kClass, VekCheckString)) return false;
  prepared->classKind = WindowClassKind::kExisting;
  *existing = std::string(TextOf(argument));
  return true;
}

// The creation data: a byte array's address, or a number.
bool CreateDataArgument(Context* vekcontext, LPVOID* createData) {
  Var* argument = VekFuncVar(vekcontext, kCreateData);
  if (!argument) return false;
  if (VekDataType(argument) == VekTypeByte && VekDimension(argument) >= 1) {
    *createData = VekIsNull(argument) ? nullptr : VekArrayPtr(argument);
    return true;
  }
  int32_t value = 0;
  if (!NumericArgument(vekcontext, kCreateData, &value)) return false;
  *createData = reinterpret_cast<LPVOID>(static_cast<intptr_t>(value));
  return true;
}

bool TitleArgument(Context* vekcontext, std::string* title, bool* hasTitle) {
  Var* argument = VekFuncVar(vekcontext, kTitle);
  if (!argument) return false;
  *hasTitle = !VekIsNull(argument);
  if (!*hasTitle) return true;
  if (!VekFuncVarCheck(vekcontext, kTitle, VekCheckString)) return false;
  *title = std::string(TextOf(argument));
  return true;
}

}  // namespace

// MakeWindow(parent, class, function, title, style, x, y, width, height,
//            createData[, userData])
void Lib_MakeWindow(Context* vekcontext) {
  WindowLibraryData* library = WindowData(vekcontext);
  RetryClassUnregistration(library, false);
  WindowRecord prepared;
  prepared.library = library;
  prepared.made = true;
  HWND parent = nullptr;
  if (!WindowArgument(vekcontext, kParent, &parent)) return;
  if (!FunctionArgument(vekcontext, kFunction, true, &prepared.function))
    return;
  std::string title;
  bool hasTitle = false;
  if (!TitleArgument(vekcontext, &title, &hasTitle)) return;
  int32_t place[5] = {};  // style, x, y, width, height
  for (uint32_t k = kStyle; k <= kHeight; ++k) {
    if (!NumericArgument(vekcontext, k, &place[k - kStyle])) return;
  }
  LPVOID createData = nullptr;
  if (!CreateDataArgument(vekcontext, &createData)) return;
  std::string existing;
  Var* description = nullptr;
  if (!ClassArgument(vekcontext, &prepared, &existing, &description)) return;

  const char* className = existing.c_str();
  if (description) {
    if (!RegisterOwnClass(description, &prepared)) {
      VekReturnLong(vekcontext, 0);
      return;
    }
    className = prepared.className;
  } else if (prepared.classKind == WindowClassKind::kShared) {
    if (!EnsureSharedClass()) {
      VekReturnLong(vekcontext, 0);
      return;
    }
    className = SharedClassName();
  }
  prepared.userData = UserDataArgument(vekcontext, kUserData);

  const char* titleText = hasTitle ? title.c_str() : nullptr;
  const DWORD style = static_cast<DWORD>(place[0]);
  HWND window = nullptr;
  if (prepared.classKind == WindowClassKind::kExisting) {
    // The class's own procedure sees createData as its parameter.
    window = CreateWindowExA(0, className, titleText, style, place[1], place[2],
                             place[3], place[4], parent, nullptr,
                             GetModuleHandleA(nullptr), createData);
    if (window) {
      SubclassScriptWindow(prepared, window);
    } else {
      DiscardPreparedRecord(&prepared);
    }
  } else {
    WindowCreation creation = {createData, &prepared, nullptr};
    window = CreateScriptWindow(className, titleText, style, place[1], place[2],
                                place[3], place[4], parent, &creation);
    // Before WM_CREATE nothing took the record: its class and user data
    // go with it.
    if (!creation.permanent) DiscardPreparedRecord(&prepared);
  }
  VekReturnLong(vekcontext, HandleValue(window));
}
