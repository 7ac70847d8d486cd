// The fault guard on Windows: calls made inside an exception frame that
// turns a fault of the callee into a fault code.
#pragma once

#include <cstdint>

namespace win32 {

// Pushes [count] words (the last first), calls [procedure] and returns its
// integer result. The stack pointer is restored whatever the callee
// removed, which goes to [bytesRemoved]; a fault ends the call with its
// exception code in [fault] (0 when there was none) and the result 0.
int32_t GuardedStackCall(void* procedure, const uint32_t* words, uint32_t count,
                         uint32_t* bytesRemoved, uint32_t* fault);

}  // namespace win32
