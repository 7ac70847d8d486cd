// Int arrays handed to scripts (window handles, message numbers).
#pragma once

#include <cstdint>
#include <vector>

struct Var;

// A new one-dimensional int array holding [values] from index 0.
Var* NewIntArray(const std::vector<int32_t>& values);
