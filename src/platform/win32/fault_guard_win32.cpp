// The fault guard on Windows: a small i686 stub pushes the words, calls,
// measures what the callee took off the stack and restores the stack
// pointer, all inside an exception frame that turns a fault of the callee
// into a fault code. Raw calls and guarded runs of the interpreter's own
// code both go through it.
#include "platform/win32/fault_guard_win32.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {

// What the stub and the fault handler share; ORDER GUARD: the offsets the
// stub uses.
struct CallGuard {
  uint32_t resumeEsp;  // the stack pointer at the exception record
  uint32_t resumeEbp;
  uint32_t bytesRemoved;
  uint32_t fault;
  uint32_t fpuControl;  // the caller's x87 control word and SSE state,
  uint32_t mxcsr;       // which a callee may change
};
static_assert(offsetof(CallGuard, resumeEsp) == 0);
static_assert(offsetof(CallGuard, resumeEbp) == 4);
static_assert(offsetof(CallGuard, bytesRemoved) == 8);
static_assert(offsetof(CallGuard, fault) == 12);
static_assert(offsetof(CallGuard, fpuControl) == 16);
static_assert(offsetof(CallGuard, mxcsr) == 20);

using FaultHandler = EXCEPTION_DISPOSITION(__cdecl*)(EXCEPTION_RECORD*, void*,
                                                     CONTEXT*, void*);

}  // namespace

extern "C" {
// Pushes [count] words from the last to the first, calls [procedure] and
// returns its integer result, inside an exception record {previous,
// [handler], [guard]} linked at fs:0.
int32_t tavro_guarded_call(void* procedure, const uint32_t* words,
                           uint32_t count, CallGuard* guard,
                           FaultHandler handler);
// Goes back into the stub of [guard] as if the callee had returned 0.
[[noreturn]] void tavro_resume_after_fault(CallGuard* guard);
}

// The stack pointer is kept in ESI (callee-saved) across the call and put
// back afterwards, so a callee that removes the wrong number of bytes
// leaves the caller's stack as it was; EDI holds the pointer the callee
// started from, which measures what it removed. x87 registers are emptied
// (a callee returning a float leaves one loaded) and the control words are
// put back on both ways out.
asm(R"(
    .text
    .p2align 4
    .globl _tavro_guarded_call
    .def _tavro_guarded_call; .scl 2; .type 32; .endef
_tavro_guarded_call:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 20(%ebp), %edx
    fnstcw 16(%edx)
    stmxcsr 20(%edx)
    pushl %edx
    pushl 24(%ebp)
    pushl %fs:0
    movl %esp, %fs:0
    movl %esp, 0(%edx)
    movl %ebp, 4(%edx)
    movl %esp, %esi
    movl 12(%ebp), %edx
    movl 16(%ebp), %ecx
    testl %ecx, %ecx
    jz 2f
1:
    pushl -4(%edx,%ecx,4)
    decl %ecx
    jnz 1b
2:
    movl %esp, %edi
    cld
    call *8(%ebp)
    movl %esp, %ecx
    subl %edi, %ecx
    movl %esi, %esp
    movl 20(%ebp), %edx
    movl %ecx, 8(%edx)
.Ltavro_call_leave:
    emms
    fldcw 16(%edx)
    ldmxcsr 20(%edx)
    popl %fs:0
    addl $8, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret

    .p2align 4
    .globl _tavro_resume_after_fault
    .def _tavro_resume_after_fault; .scl 2; .type 32; .endef
_tavro_resume_after_fault:
    movl 4(%esp), %edx
    movl 0(%edx), %esp
    movl 4(%edx), %ebp
    xorl %eax, %eax
    jmp .Ltavro_call_leave
)");

namespace {

// Reached only for exceptions the callee did not handle itself: the frames
// inside the callee are unwound (their cleanup runs) and the stub goes on.
EXCEPTION_DISPOSITION __cdecl OnCalleeFault(EXCEPTION_RECORD* record,
                                            void* frame, CONTEXT* /*context*/,
                                            void* /*dispatcher*/) {
  if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) {
    return ExceptionContinueSearch;
  }
  // RtlUnwind need not keep EBX, ESI and EDI: the guard is read back from
  // memory after it.
  CallGuard* volatile guard = static_cast<CallGuard**>(frame)[2];
  guard->fault = record->ExceptionCode;
  RtlUnwind(frame, nullptr, record, nullptr);
  tavro_resume_after_fault(guard);
}

}  // namespace

int32_t win32::GuardedStackCall(void* procedure, const uint32_t* words,
                                uint32_t count, uint32_t* bytesRemoved,
                                uint32_t* fault) {
  CallGuard guard{};
  const int32_t value =
      tavro_guarded_call(procedure, words, count, &guard, OnCalleeFault);
  *bytesRemoved = guard.bytesRemoved;
  *fault = guard.fault;
  return value;
}

namespace platform {

namespace {

// The guarded body and its data, called through the stub as a cdecl
// procedure of one pointer.
struct GuardedBody {
  void (*body)(void*);
  void* data;
};

int32_t __cdecl RunGuardedBody(GuardedBody* run) {
  run->body(run->data);
  return 0;
}

}  // namespace

uint32_t RunGuarded(void (*body)(void*), void* data) {
  GuardedBody run{body, data};
  const uint32_t word =
      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&run));
  uint32_t removed = 0;
  uint32_t fault = 0;
  win32::GuardedStackCall(reinterpret_cast<void*>(RunGuardedBody), &word, 1,
                          &removed, &fault);
  return fault;
}

std::string FaultName(uint32_t fault) {
  char text[16];
  snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(fault));
  return text;
}

}  // namespace platform
