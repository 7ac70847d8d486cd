// The fault guard on hosts: while a guarded body runs, the fault signals
// jump back to where it was started, which hears the signal's number.
#include <setjmp.h>
#include <signal.h>

#include <string>

#include "base/sanitizers.h"
#include "platform/platform.h"

namespace platform {

namespace {

// The signals a faulting body raises; each ends the body instead of the
// process.
const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kFaultSignalCount =
    sizeof kFaultSignals / sizeof kFaultSignals[0];

// The handler runs on a stack of its own, so that a body that ran out of
// stack is caught too. Not under AddressSanitizer: it does not follow a
// jump from that stack back to the thread's (it warns and may report
// faults that are none), and it catches an overflowing body itself.
#ifdef TAVRO_ADDRESS_SANITIZER
constexpr bool kOwnFaultStack = false;
#else
constexpr bool kOwnFaultStack = true;
#endif
constexpr size_t kFaultStackBytes = 64 * 1024;
alignas(16) char faultStack[kFaultStackBytes];

// The jump back into the guarded run in progress (the interpreter has one
// thread).
sigjmp_buf* activeJump = nullptr;

void OnFault(int signal) { siglongjmp(*activeJump, signal); }

// While it lives, the fault signals jump back to [jump]; afterwards the
// handlers and the signal stack are the ones before it.
class FaultGuard {
 public:
  explicit FaultGuard(sigjmp_buf* jump) : outerJump_(activeJump) {
    activeJump = jump;
    if (kOwnFaultStack) {
      stack_t stack{};
      stack.ss_sp = faultStack;
      stack.ss_size = sizeof faultStack;
      sigaltstack(&stack, &oldStack_);
    }
    struct sigaction action {};
    action.sa_handler = OnFault;
    action.sa_flags = kOwnFaultStack ? SA_ONSTACK : 0;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kFaultSignalCount; ++i) {
      sigaction(kFaultSignals[i], &action, &oldActions_[i]);
    }
  }
  ~FaultGuard() {
    for (size_t i = 0; i < kFaultSignalCount; ++i) {
      sigaction(kFaultSignals[i], &oldActions_[i], nullptr);
    }
    if (kOwnFaultStack) sigaltstack(&oldStack_, nullptr);
    activeJump = outerJump_;
  }
  FaultGuard(const FaultGuard&) = delete;
  FaultGuard& operator=(const FaultGuard&) = delete;

 private:
  sigjmp_buf* outerJump_;
  stack_t oldStack_{};
  struct sigaction oldActions_[kFaultSignalCount] {};
};

}  // namespace

// Nothing here is changed between sigsetjmp and the jump back, so no local
// needs to be volatile.
uint32_t RunGuarded(void (*body)(void*), void* data) {
  sigjmp_buf jump;
  FaultGuard guard(&jump);
  const int signal = sigsetjmp(jump, 1);
  if (signal != 0) return static_cast<uint32_t>(signal);
  body(data);
  return 0;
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
