// Consistency checks of the value model, for tests and debugging: reference
// counts, owners lists, row shapes, element sizes and string flags.
#pragma once

#include <cstddef>
#include <string>

struct Var;
struct VarTable;

// Checks everything reachable from [roots]. With [exact] every reference
// to the storages must come from the roots (refcount equal to the count of
// handles and slots found); otherwise a refcount may be larger. Describes
// the first faults in [report].
bool CheckVars(Var* const* roots, size_t count, bool exact,
               std::string* report);

// The same for every Var of [table] (not its parents), not exact.
bool CheckVarTable(VarTable* table, std::string* report);
