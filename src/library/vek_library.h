// The one header a library includes: the library interface (Vek...: the
// arguments, values, return values, calls, constants, library data, the
// console and exit requests), the type codes, the message table, the
// argument readers and the text helpers of byte arrays. A library needs
// nothing else of the interpreter.
#pragma once

#include "base/messages.h"  // MessageIndex, MessageText
#include "library/library_interface.h"
#include "library/numeric_arguments.h"  // NumericArgument
#include "library/string_text.h"        // TextOf, NewString, ReturnNewString

// Type codes as VekDataType gives them and VekCreateVar takes them.
enum VekType : int8_t {
  VekTypeUnknown = 0,
  VekTypeStruct = 1,
  VekTypeByte = 2,
  VekTypeInt = 3,
  VekTypeFloat = 4,
};
