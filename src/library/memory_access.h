// Addresses as scripts hold them: 32-bit ints.
#pragma once

#include <cstdint>

// The int a script sees for [address], and the address an int denotes.
// Where addresses are 32 bits wide these are the address itself; on a
// wider host the ints are handles onto a table of 1 MB regions, so that
// peek and poke work there too, with pointer() arithmetic up to 3 MB past
// the address.
int32_t AddressToScriptInt(const void* address);
void* ScriptIntToAddress(int32_t value);
