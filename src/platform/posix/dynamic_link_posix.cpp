// Modules and raw calls on hosts: dlopen and dlsym find the procedure and
// libffi makes the call with each argument as the C type it is, under the
// fault guard.
#include <dlfcn.h>
#include <ffi.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

namespace {

ffi_type* FfiType(CallArgument::Kind kind) {
  switch (kind) {
    case CallArgument::Kind::kInt:
      return &ffi_type_sint32;
    case CallArgument::Kind::kPointer:
      return &ffi_type_pointer;
    case CallArgument::Kind::kDouble:
      return &ffi_type_double;
  }
  return &ffi_type_sint32;
}

struct FfiCall {
  ffi_cif* cif;
  void* procedure;
  void** values;
  ffi_arg* result;
};

void CallThroughFfi(void* data) {
  FfiCall* call = static_cast<FfiCall*>(data);
  ffi_call(call->cif, reinterpret_cast<void (*)()>(call->procedure),
           call->result, call->values);
}

}  // namespace

void* OpenModule(const char* name, uint32_t* error, std::string* detail) {
  void* module = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    *error = 0;  // the loader keeps no code (errno is left over at random)
    const char* words = dlerror();
    *detail = words ? words : "";
  }
  return module;
}

void CloseModule(void* module) { dlclose(module); }

bool IsWrongMachineError(uint32_t /*error*/) {
  return false;  // dlerror says it in its own words
}

void* ModuleProcedure(void* module, const char* name, uint32_t* error,
                      std::string* detail) {
  dlerror();
  void* address = dlsym(module, name);
  if (!address) {
    *error = 0;
    const char* words = dlerror();
    *detail = words ? words : "";
  }
  return address;
}

void* ModuleOrdinal(void* /*module*/, uint32_t /*ordinal*/, uint32_t* error,
                    std::string* detail) {
  *error = 0;
  *detail = "Modules on this system export procedures by name only.";
  return nullptr;
}

bool SupportsConvention(CallConvention convention) {
  return convention == CallConvention::kCdecl;
}

RawCallResult RawCall(void* procedure, CallConvention /*convention*/,
                      const CallArgument* args, size_t count) {
  RawCallResult result{};
  std::vector<ffi_type*> types(count);
  std::vector<void*> values(count);
  for (size_t i = 0; i < count; ++i) {
    types[i] = FfiType(args[i].kind);
    values[i] = const_cast<void*>(static_cast<const void*>(&args[i].i));
  }
  ffi_cif cif;
  // A pointer-sized integer result: the low 32 bits are the int result
  // whatever width the procedure returns.
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(count),
                   &ffi_type_pointer, types.data()) != FFI_OK) {
    result.fault = SIGILL;
    return result;
  }
  ffi_arg value = 0;
  FfiCall call{&cif, procedure, values.data(), &value};
  result.fault = RunGuarded(CallThroughFfi, &call);
  result.value = static_cast<int32_t>(static_cast<uint32_t>(value));
  return result;
}

}  // namespace platform
