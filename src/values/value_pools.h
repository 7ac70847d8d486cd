// Counts of live pooled records (for leak checks in tests) and the
// internal release of storage contents.
#pragma once

#include <cstddef>

struct VarData;

namespace values {

size_t LiveVarCount();
size_t LiveVarDataCount();
size_t LiveMemberCount();
size_t LiveOwnerCount();

// Releases what [data] holds (members, buffer, rows); the record stays.
void FreeStorageContents(VarData* data);

}  // namespace values
