// Object handle strings: formatting and recognising them.
#include "winlib/ole_handle.h"

#include <cstdio>

namespace {
constexpr char kHandleFormat[] = "__VEK__OLE_OBJECT__%llx %llx";
}  // namespace

std::string FormatOleHandle(OleHandle handle) {
  char text[64];
  snprintf(text, sizeof text, kHandleFormat,
           static_cast<unsigned long long>(handle.pointer),
           static_cast<unsigned long long>(handle.id));
  return text;
}

bool ParseOleHandle(std::string_view text, OleHandle* handle) {
  // scanf needs a terminated copy: an argument's text need not end in a
  // zero byte.
  const std::string copy(text);
  unsigned long long pointer = 0;
  unsigned long long id = 0;
  if (sscanf(copy.c_str(), kHandleFormat, &pointer, &id) != 2) return false;
  handle->pointer = pointer;
  handle->id = id;
  return true;
}
