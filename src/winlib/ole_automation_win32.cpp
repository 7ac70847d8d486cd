// The COM side of the OLE library: the objects a context holds, finding
// them by ProgID or handle string, and IDispatch calls with script values
// turned into VARIANTs and the result turned back.
#include <ole2.h>
#include <oleauto.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "library/vek_library.h"
#include "winlib/ole_automation.h"
#include "winlib/ole_handle.h"

static_assert(kOleMethod == DISPATCH_METHOD &&
              kOlePropertyGet == DISPATCH_PROPERTYGET &&
              kOlePropertyPut == DISPATCH_PROPERTYPUT);

namespace {

// One object the context holds a reference on. An object got by ProgID
// keeps the ProgID as its name and id 0; an object result has no name.
struct OleObject {
  OleObject* next;
  std::string name;
  IDispatch* dispatch;
  unsigned long id;
};

// The library data, made only when OleInitialize succeeded.
struct OleSession {
  OleObject* objects;  // newest first
};

// Ids of object results count over the whole process, not per context: a
// handle string can outlive the run that made it (returned from Interpret,
// kept in a global), and by then its pointer may belong to another object
// of another list; the id keeps the two apart.
unsigned long g_nextObjectId = 1;

// -- Text in the ANSI code page ---------------------------------------------

// [text] as a new BSTR; never null (allocation failure is fatal).
BSTR NewBstr(std::string_view text) {
  const int size = static_cast<int>(text.size());
  const int length =
      size ? MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0) : 0;
  BSTR result = SysAllocStringLen(nullptr, length);
  if (!result) ShowFatalError(kMsgOutOfMemory);
  if (length) MultiByteToWideChar(CP_ACP, 0, text.data(), size, result, length);
  return result;
}

// A BSTR's text up to its first zero, whatever its length.
std::string AnsiText(BSTR text) {
  if (!text || !*text) return std::string();
  const int size =
      WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string result(size, '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, result.data(), size, nullptr,
                      nullptr);
  result.resize(size - 1);  // the terminator
  return result;
}

// -- The object list --------------------------------------------------------

OleObject* AddObject(OleSession* session, std::string_view name,
                     IDispatch* dispatch, unsigned long id) {
  OleObject* object =
      new OleObject{session->objects, std::string(name), dispatch, id};
  session->objects = object;
  return object;
}

OleObject** FindByHandle(OleSession* session, OleHandle handle) {
  for (OleObject** link = &session->objects; *link; link = &(*link)->next) {
    const OleObject* object = *link;
    if (object->id == handle.id &&
        reinterpret_cast<uintptr_t>(object->dispatch) == handle.pointer) {
      return link;
    }
  }
  return nullptr;
}

OleObject** FindByName(OleSession* session, std::string_view name) {
  const std::string wanted(name);
  for (OleObject** link = &session->objects; *link; link = &(*link)->next) {
    const OleObject* object = *link;
    if (!object->name.empty() &&
        EqualsIgnoreCase(object->name.c_str(), wanted.c_str())) {
      return link;
    }
  }
  return nullptr;
}

// The link to the object [text] names: a handle string, else a ProgID the
// list holds. Null when there is none.
OleObject** FindObject(OleSession* session, std::string_view text,
                       bool* isHandle) {
  OleHandle handle;
  *isHandle = ParseOleHandle(text, &handle);
  return *isHandle ? FindByHandle(session, handle) : FindByName(session, text);
}

// The running instance of [progId]'s class, else a new one; null when the
// class or its IDispatch cannot be had.
IDispatch* ObtainObject(std::string_view progId) {
  BSTR wide = NewBstr(progId);
  CLSID classId;
  HRESULT hr = CLSIDFromProgID(wide, &classId);
  SysFreeString(wide);
  if (FAILED(hr)) return nullptr;
  IUnknown* unknown = nullptr;
  if (FAILED(GetActiveObject(classId, nullptr, &unknown)) || !unknown) {
    unknown = nullptr;
    hr = CoCreateInstance(classId, nullptr,
                          CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                          IID_IUnknown, reinterpret_cast<void**>(&unknown));
    if (FAILED(hr) || !unknown) return nullptr;
  }
  IDispatch* dispatch = nullptr;
  hr = unknown->QueryInterface(IID_IDispatch,
                               reinterpret_cast<void**>(&dispatch));
  unknown->Release();
  return SUCCEEDED(hr) ? dispatch : nullptr;
}

// -- Script values and VARIANTs ---------------------------------------------

// Fills [out] (already VariantInit) from [value]; false after a message.
// A handle string passes its object, which must be one this context holds:
// the text alone could name any address, or an object let go already.
bool ToVariant(Context* vekcontext, OleSession* session, Var* value,
               VARIANT* out) {
  const uint32_t dimension = VekDimension(value);
  const int8_t type = VekDataType(value);
  if (dimension != 0) {
    if (type != VekTypeByte || dimension != 1) {
      VekLibErrorPrintf(vekcontext, MessageText(kMsgOleArrayArgument));
      return false;
    }
    const std::string_view text = TextOf(value);
    OleHandle handle;
    if (!ParseOleHandle(text, &handle)) {
      V_VT(out) = VT_BSTR;
      V_BSTR(out) = NewBstr(text);
      return true;
    }
    OleObject** link = FindByHandle(session, handle);
    if (!link) {
      VekLibErrorPrintf(vekcontext, MessageText(kMsgOleObjectInvalid));
      return false;
    }
    (*link)->dispatch->AddRef();  // the VARIANT's own, dropped when cleared
    V_VT(out) = VT_DISPATCH;
    V_DISPATCH(out) = (*link)->dispatch;
    return true;
  }
  switch (type) {
    case VekTypeUnknown:
      VekLibErrorPrintf(vekcontext, MessageText(kMsgOleUndefinedArgument));
      return false;
    case VekTypeStruct:
      VekLibErrorPrintf(vekcontext, MessageText(kMsgOleStructureArgument));
      return false;
    case VekTypeFloat:
      V_VT(out) = VT_R8;
      V_R8(out) = VekGetFloat(value);
      return true;
    default:
      V_VT(out) = VT_I4;
      V_I4(out) = VekGetLong(value);
      return true;
  }
}

// The call's arguments from the fourth on, the first of them last, as
// IDispatch takes them; false after a message.
bool ReadArguments(Context* vekcontext, OleSession* session,
                   std::vector<VARIANT>* arguments) {
  const uint32_t count = static_cast<uint32_t>(arguments->size());
  for (uint32_t i = 0; i < count; ++i) {
    Var* value = VekFuncVar(vekcontext, 3 + i);
    if (!value ||
        !ToVariant(vekcontext, session, value, &(*arguments)[count - 1 - i])) {
      return false;
    }
  }
  return true;
}

void ClearVariants(std::vector<VARIANT>* variants) {
  for (VARIANT& v : *variants) VariantClear(&v);
}

// Returns [result] (not by reference) as a script value: text, float, a
// handle string for an object, else whatever reads as an int, else 0.
void ReturnResult(Context* vekcontext, OleSession* session, VARIANT* result) {
  switch (V_VT(result)) {
    case VT_BSTR:
      ReturnNewString(vekcontext, AnsiText(V_BSTR(result)));
      return;
    case VT_R4:
    case VT_R8:
      VariantChangeType(result, result, 0, VT_R8);
      VekReturnFloat(vekcontext, V_R8(result));
      return;
    case VT_DISPATCH: {
      // No object (Nothing) has no handle: a call through one would fail.
      IDispatch* dispatch = V_DISPATCH(result);
      if (!dispatch) break;
      dispatch->AddRef();  // the list's own; the VARIANT's goes when cleared
      OleObject* object = AddObject(session, {}, dispatch, g_nextObjectId++);
      ReturnNewString(
          vekcontext,
          FormatOleHandle({reinterpret_cast<uintptr_t>(dispatch), object->id}));
      return;
    }
    default:
      if (SUCCEEDED(VariantChangeType(result, result, 0, VT_I4))) {
        VekReturnLong(vekcontext, V_I4(result));
        return;
      }
      break;
  }
  VekReturnLong(vekcontext, 0);
}

// Calls [member] of [dispatch] with the call's further arguments and
// returns its result; see OlePlatform::invoke.
void InvokeMember(Context* vekcontext, OleSession* session, IDispatch* dispatch,
                  std::string_view member, int32_t flags) {
  BSTR name = NewBstr(member);
  DISPID memberId = DISPID_UNKNOWN;
  HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, &name, 1, GetUserDefaultLCID(),
                                       &memberId);
  SysFreeString(name);
  if (FAILED(hr)) return VekReturnLong(vekcontext, 0);
  const uint32_t count = VekFuncVarCount(vekcontext) - 3;
  const bool put = flags == kOlePropertyPut;
  if (put && count == 0) {
    VekLibErrorPrintf(vekcontext, MessageText(kMsgOlePutNeedsValue));
    return VekReturnLong(vekcontext, -1);
  }
  std::vector<VARIANT> arguments(count);
  for (VARIANT& v : arguments) VariantInit(&v);
  if (!ReadArguments(vekcontext, session, &arguments)) {
    ClearVariants(&arguments);
    return VekReturnLong(vekcontext, -1);
  }
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS parameters = {count ? arguments.data() : nullptr,
                           put ? &putId : nullptr, count, put ? 1u : 0u};
  VARIANT result;
  VariantInit(&result);
  UINT argumentError = 0;
  // A server may pump messages while it works, and a script window
  // procedure could let this object go meanwhile: hold it for the call.
  dispatch->AddRef();
  // Only the result tells: a failed call leaves it empty, which gives 0.
  dispatch->Invoke(memberId, IID_NULL, GetUserDefaultLCID(),
                   static_cast<WORD>(flags), &parameters, &result, nullptr,
                   &argumentError);
  dispatch->Release();
  if (V_VT(&result) & VT_BYREF) {
    VariantChangeType(&result, &result, 0, V_VT(&result) & ~VT_BYREF);
  }
  if (V_VT(&result) & VT_BYREF) {
    VekReturnLong(vekcontext, 0);
  } else {
    ReturnResult(vekcontext, session, &result);
  }
  VariantClear(&result);
  ClearVariants(&arguments);
}

// -- The platform side of the library --------------------------------------

void* OleLibInit(Context*, void*) {
  // Each program run starts with an empty list of its own.
  if (FAILED(OleInitialize(nullptr))) return nullptr;
  return new OleSession{nullptr};
}

void OleLibTerm(Context*, void* data) {
  OleSession* session = static_cast<OleSession*>(data);
  while (OleObject* object = session->objects) {
    session->objects = object->next;
    object->dispatch->Release();
    delete object;
  }
  OleUninitialize();
  delete session;
}

void OleInvoke(Context* vekcontext, void* data, std::string_view objectText,
               std::string_view member, int32_t flags) {
  OleSession* session = static_cast<OleSession*>(data);
  bool isHandle = false;
  OleObject** link = FindObject(session, objectText, &isHandle);
  IDispatch* dispatch = link ? (*link)->dispatch : nullptr;
  if (!link && isHandle) {
    return VekLibErrorPrintf(vekcontext, MessageText(kMsgOleObjectInvalid));
  }
  if (!link) {
    dispatch = ObtainObject(objectText);
    if (!dispatch) return VekReturnLong(vekcontext, 0);
    AddObject(session, objectText, dispatch, 0);
  }
  InvokeMember(vekcontext, session, dispatch, member, flags);
}

void OleFreeObject(Context* vekcontext, void* data,
                   std::string_view objectText) {
  OleSession* session = static_cast<OleSession*>(data);
  bool isHandle = false;
  OleObject** link = FindObject(session, objectText, &isHandle);
  if (!link)
    return VekLibErrorPrintf(vekcontext, MessageText(kMsgOleObjectInvalid));
  OleObject* object = *link;
  *link = object->next;
  object->dispatch->Release();
  delete object;
}

}  // namespace

const OlePlatform kOlePlatform = {OleLibInit, OleLibTerm, OleInvoke,
                                  OleFreeObject};
