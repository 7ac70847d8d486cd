// Object handle strings: how a script names an object that OLEInvoke
// returned, by the object's pointer and its id.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct OleHandle {
  uint64_t pointer;
  uint64_t id;
};

// "__VEK__OLE_OBJECT__" followed by pointer and id in lower-case hex.
std::string FormatOleHandle(OleHandle handle);

// True when [text] reads as a handle (the prefix, then two hex numbers as
// scanf's %lx reads them; what follows them is ignored).
bool ParseOleHandle(std::string_view text, OleHandle* handle);
