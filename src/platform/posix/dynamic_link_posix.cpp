// Modules and raw calls on hosts: dlopen and dlsym find the procedure,
// libffi makes the call with each argument as the C type it is, and a
// fault inside the callee jumps back to the caller as a fault code.
#include <dlfcn.h>
#include <ffi.h>
#include <setjmp.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

namespace {

// The signals a faulting callee raises; each ends the call instead of the
// process.
const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kFaultSignalCount =
    sizeof kFaultSignals / sizeof kFaultSignals[0];

// The handler runs on a stack of its own, so that a callee that ran out of
// stack is caught too.
constexpr size_t kFaultStackBytes = 64 * 1024;
alignas(16) char faultStack[kFaultStackBytes];

// The jump back into the call in progress (the interpreter has one thread).
sigjmp_buf* activeJump = nullptr;

void OnFault(int signal) { siglongjmp(*activeJump, signal); }

// While it lives, the fault signals jump back to [jump]; afterwards the
// handlers and the signal stack are the ones before it.
class FaultGuard {
 public:
  explicit FaultGuard(sigjmp_buf* jump) : outerJump_(activeJump) {
    activeJump = jump;
    stack_t stack{};
    stack.ss_sp = faultStack;
    stack.ss_size = sizeof faultStack;
    sigaltstack(&stack, &oldStack_);
    struct sigaction action {};
    action.sa_handler = OnFault;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kFaultSignalCount; ++i) {
      sigaction(kFaultSignals[i], &action, &oldActions_[i]);
    }
  }
  ~FaultGuard() {
    for (size_t i = 0; i < kFaultSignalCount; ++i) {
      sigaction(kFaultSignals[i], &oldActions_[i], nullptr);
    }
    sigaltstack(&oldStack_, nullptr);
    activeJump = outerJump_;
  }
  FaultGuard(const FaultGuard&) = delete;
  FaultGuard& operator=(const FaultGuard&) = delete;

 private:
  sigjmp_buf* outerJump_;
  stack_t oldStack_{};
  struct sigaction oldActions_[kFaultSignalCount] {};
};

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

// The call itself, apart from the jump buffer's frame: what siglongjmp
// leaves behind in locals here is never read.
void CallThroughFfi(ffi_cif* cif, void* procedure, void** values,
                    ffi_arg* result, uint32_t* fault) {
  sigjmp_buf jump;
  FaultGuard guard(&jump);
  const int signal = sigsetjmp(jump, 1);
  if (signal == 0) {
    ffi_call(cif, reinterpret_cast<void (*)()>(procedure), result, values);
  } else {
    *fault = static_cast<uint32_t>(signal);
  }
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
  CallThroughFfi(&cif, procedure, values.data(), &value, &result.fault);
  result.value = static_cast<int32_t>(static_cast<uint32_t>(value));
  return result;
}

std::string FaultName(uint32_t fault) {
  switch (fault) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
  }
  return "signal " + std::to_string(fault);
}

}  // namespace platform
