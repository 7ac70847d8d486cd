// DynamicLink: calls of exported procedures of any module. Arguments become
// call words (byte arrays in place, undefined values and structures through
// blocks that are copied back), the module cache lives in library data.
#include "winlib/dynamic_link.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "base/errors.h"  // FormatText, ShowFatalError
#include "base/text.h"    // SplitPath, EqualsIgnoreCase
#include "library/data_description.h"
#include "library/vek_library.h"
#include "platform/platform.h"
#include "winlib/window_list.h"

namespace {

// The script's names for the conventions (windows.h takes CDECL and PASCAL
// as macros, hence the C++ names).
constexpr int32_t kConventionCdecl = 55;
constexpr int32_t kConventionStdcall = 66;
constexpr int32_t kConventionPascal = 77;

// An out-block holds a pointer-sized value on every platform: a callee that
// stores a pointer through it must not write past its end.
constexpr size_t kOutBlockBytes = 8;

// -- The module cache ------------------------------------------------------

struct ModuleEntry {
  ModuleEntry* next;
  void* handle;
  std::string name;  // the name part of the module text
};

struct ModuleCache {
  ModuleEntry* head;
};

void* DynamicLinkInit(Context* /*vekcontext*/, void* /*parentData*/) {
  return new ModuleCache{nullptr};
}

void DynamicLinkTerm(Context* /*vekcontext*/, void* data) {
  ModuleCache* cache = static_cast<ModuleCache*>(data);
  while (ModuleEntry* entry = cache->head) {
    cache->head = entry->next;
    platform::CloseModule(entry->handle);
    delete entry;
  }
  delete cache;
}

std::string NamePart(const std::string& module) {
  const PathParts parts = SplitPath(module);
  return module.substr(parts.nameStart, parts.nameLength);
}

// The module's handle from the cache, or loaded and cached; null after 6100.
void* FindModule(Context* vekcontext, ModuleCache* cache,
                 const std::string& module) {
  const std::string name = NamePart(module);
  for (ModuleEntry* e = cache->head; e; e = e->next) {
    if (EqualsIgnoreCase(e->name.c_str(), name.c_str())) return e->handle;
  }
  uint32_t error = 0;
  std::string detail;
  void* handle = platform::OpenModule(module.c_str(), &error, &detail);
  if (!handle) {
    std::string text = FormatText(MessageText(kMsgDllLoadFailed),
                                  static_cast<int>(error), module.c_str());
    if (platform::IsWrongMachineError(error)) {
      detail = MessageText(kMsgHintWrongMachine);
    }
    if (!detail.empty()) text += " " + detail;
    VekLibErrorPrintf(vekcontext, "%s", text.c_str());
    return nullptr;
  }
  cache->head = new ModuleEntry{cache->head, handle, name};
  return handle;
}

// -- Reading the call ------------------------------------------------------

bool ReadConvention(Context* vekcontext, platform::CallConvention* out) {
  int32_t n = 0;
  if (!NumericArgument(vekcontext, 2, &n)) return false;
  bool known = true;
  switch (n) {
    case kConventionCdecl:
      *out = platform::CallConvention::kCdecl;
      break;
    case kConventionStdcall:
      *out = platform::CallConvention::kStdcall;
      break;
    case kConventionPascal:
      *out = platform::CallConvention::kPascal;
      break;
    default:
      known = false;
  }
  if (known && platform::SupportsConvention(*out)) return true;
  VekLibErrorPrintf(vekcontext, MessageText(kMsgCallingConvention));
  return false;
}

struct Procedure {
  bool byName;
  std::string name;  // the exported name, or "#ordinal" for messages
  int32_t ordinal;
};

// A byte array of one dimension is a name; anything else must be numeric
// and is an ordinal.
bool ReadProcedure(Context* vekcontext, Procedure* out) {
  Var* p = VekFuncVar(vekcontext, 1);
  if (!p) return false;
  out->byName = VekDataType(p) == VekTypeByte && VekDimension(p) == 1;
  if (out->byName) {
    if (!VekFuncVarCheck(vekcontext, 1, VekCheckString)) return false;
    out->name = std::string(TextOf(p));
    return true;
  }
  if (!NumericArgument(vekcontext, 1, &out->ordinal)) return false;
  out->name = FormatText("#%d", static_cast<int>(out->ordinal));
  return true;
}

void* ProcedureAddress(Context* vekcontext, void* module,
                       const Procedure& procedure) {
  uint32_t error = 0;
  std::string detail;
  void* address = procedure.byName
                      ? platform::ModuleProcedure(
                            module, procedure.name.c_str(), &error, &detail)
                      : platform::ModuleOrdinal(
                            module, static_cast<uint32_t>(procedure.ordinal),
                            &error, &detail);
  if (address) return address;
  std::string text =
      FormatText(MessageText(kMsgProcedureNotFound), static_cast<int>(error));
  if (!detail.empty()) text += " " + detail;
  VekLibErrorPrintf(vekcontext, "%s", text.c_str());
  return nullptr;
}

// -- Argument words ------------------------------------------------------

// What goes back to the script after the call: an out-int or a structure
// filled again from its block.
struct CopyBack {
  Var* var;
  Var* description;  // null for an out-int
  void* block;
};

// The words of one call and the blocks they point to, freed with it.
struct CallWords {
  std::vector<platform::CallArgument> args;
  std::vector<CopyBack> backs;
  bool bigEndianRead = false;
  bool bigEndian = false;

  ~CallWords() {
    for (CopyBack& b : backs) free(b.block);
  }
  void Add(platform::CallArgument::Kind kind, int32_t i, void* p, double d) {
    platform::CallArgument a;
    a.kind = kind;
    if (kind == platform::CallArgument::Kind::kInt) a.i = i;
    if (kind == platform::CallArgument::Kind::kPointer) a.p = p;
    if (kind == platform::CallArgument::Kind::kDouble) a.d = d;
    args.push_back(a);
  }
  void* NewBlock(Var* var, Var* description, size_t size) {
    void* block = calloc(1, size ? size : 1);
    if (!block) ShowFatalError(kMsgOutOfMemory);
    backs.push_back(CopyBack{var, description, block});
    Add(platform::CallArgument::Kind::kPointer, 0, block, 0);
    return block;
  }
};

// The byte order of structure blocks, read once per call.
bool ByteOrder(Context* vekcontext, CallWords* words) {
  if (!words->bigEndianRead) {
    if (!BigEndianMode(vekcontext, &words->bigEndian)) return false;
    words->bigEndianRead = true;
  }
  return true;
}

void ReportInvalidType(Context* vekcontext, uint32_t k) {
  VekLibErrorPrintf(vekcontext, MessageText(kMsgDllParameterType),
                    static_cast<int>(k + 1));
}

// Argument [*k] (and, for a structure, its description after it) into
// words; false after reporting why.
bool ConvertArgument(Context* vekcontext, uint32_t* k, CallWords* words) {
  using Kind = platform::CallArgument::Kind;
  Var* a = VekFuncVar(vekcontext, *k);
  if (!a) return false;
  const int8_t type = VekDataType(a);
  const uint32_t dims = VekDimension(a);
  if (dims == 1 && type == VekTypeByte) {
    words->Add(Kind::kPointer, 0, VekArrayPtr(a), 0);
    return true;
  }
  if (dims != 0) {
    ReportInvalidType(vekcontext, *k);
    return false;
  }
  switch (type) {
    case VekTypeUnknown:
      words->NewBlock(a, nullptr, kOutBlockBytes);
      return true;
    case VekTypeStruct: {
      ++*k;  // the description is consumed with its structure
      Var* description = VekFuncVar(vekcontext, *k);
      uint32_t size = 0;
      if (!description || !DescriptionSize(vekcontext, description, &size) ||
          !ByteOrder(vekcontext, words)) {
        return false;
      }
      void* block = words->NewBlock(a, description, size);
      return PutField(vekcontext, block, size, description, a,
                      words->bigEndian);
    }
    case VekTypeFloat:
      words->Add(Kind::kDouble, 0, nullptr, VekGetFloat(a));
      return true;
    case VekTypeByte:
    case VekTypeInt:
      words->Add(Kind::kInt, VekGetLong(a), nullptr, 0);
      return true;
    default:
      ReportInvalidType(vekcontext, *k);
      return false;
  }
}

// Every argument is converted, so that each bad one is reported.
bool ConvertArguments(Context* vekcontext, CallWords* words) {
  bool ok = true;
  const uint32_t count = VekFuncVarCount(vekcontext);
  for (uint32_t k = 3; k < count; ++k) {
    if (!ConvertArgument(vekcontext, &k, words)) ok = false;
  }
  return ok;
}

// -- The call --------------------------------------------------------------

// False after reporting a fault or a stack cleanup that does not fit the
// convention.
bool CallWentWell(Context* vekcontext, const platform::RawCallResult& r,
                  platform::CallConvention convention,
                  const Procedure& procedure) {
  if (r.fault) {
    VekLibErrorPrintf(vekcontext, MessageText(kMsgDllProcedureFault),
                      platform::FaultName(r.fault).c_str(),
                      procedure.name.c_str());
    return false;
  }
  const uint32_t expected =
      convention == platform::CallConvention::kCdecl ? 0 : r.bytesPushed;
  if (r.bytesRemoved == expected) return true;
  VekLibErrorPrintf(vekcontext, MessageText(kMsgDllStackCleanup),
                    procedure.name.c_str(), static_cast<int>(r.bytesRemoved),
                    static_cast<int>(expected),
                    r.bytesRemoved == 0 ? "CDECL" : "STDCALL or PASCAL");
  return false;
}

bool CopyBackBlocks(Context* vekcontext, const CallWords& words) {
  for (const CopyBack& b : words.backs) {
    if (b.description) {
      if (!GetField(vekcontext, b.var, b.block, b.description,
                    words.bigEndian)) {
        return false;
      }
    } else {
      if (!VekSetType(vekcontext, b.var, VekTypeInt, 0)) return false;
      VekPutLong(b.var, *static_cast<const int32_t*>(b.block));
    }
  }
  return true;
}

// DynamicLink(module, procedure, convention, arguments...)
void Lib_DynamicLink(Context* vekcontext) {
  platform::CallConvention convention;
  Procedure procedure{};
  if (!ReadConvention(vekcontext, &convention) ||
      !ReadProcedure(vekcontext, &procedure)) {
    return;
  }
  Var* m = VekFuncVarCheck(vekcontext, 0, VekCheckString);
  if (!m) return;
  ModuleCache* cache = static_cast<ModuleCache*>(VekLibData(vekcontext));
  void* module = FindModule(vekcontext, cache, std::string(TextOf(m)));
  if (!module) return;
  void* address = ProcedureAddress(vekcontext, module, procedure);
  if (!address) return;

  CallWords words;
  if (!ConvertArguments(vekcontext, &words)) return;
  const platform::RawCallResult r = platform::RawCall(
      address, convention, words.args.data(), words.args.size());
  if (!CallWentWell(vekcontext, r, convention, procedure)) return;
  if (!CopyBackBlocks(vekcontext, words)) return;
  VekReturnLong(vekcontext, r.value);
}

const LibraryFunction kDynamicLinkFunctions[] = {
    {"DynamicLink", Lib_DynamicLink, 3, -1},
    {"WindowList", Lib_WindowList, 0, 1},
    {nullptr, nullptr, 0, 0},
};

}  // namespace

void RegisterDynamicLinkLibrary(Context* vekcontext) {
  VekDefineLong(vekcontext, "CDECL", kConventionCdecl);
  VekDefineLong(vekcontext, "STDCALL", kConventionStdcall);
  VekDefineLong(vekcontext, "PASCAL", kConventionPascal);
  VekAddLibrary(vekcontext, kDynamicLinkFunctions, DynamicLinkInit,
                DynamicLinkTerm);
}
