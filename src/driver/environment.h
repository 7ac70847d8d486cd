// The process environment as script variables: the environment table, reading
// environment strings into variables, writing variables back into strings,
// and the update file of SET lines for the calling batch file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "values/environment_object.h"

struct Context;
struct Var;

// One per top context, shared by every context below it. [table] (from
// EnvironmentObject) holds the variables the code has used.
struct EnvironmentTable : EnvironmentObject {
  // NAME=value strings, owned, ending with a null entry; installed as the
  // process environment.
  char** strings;
  uint32_t count;
  uint32_t capacity;
  // The environment the process started with, for the update file.
  std::vector<std::string> startStrings;
  // The running search: the next string to look at and the name sought.
  uint32_t searchIndex;
  const char* searchName;
  size_t searchLength;
};

// A table over a copy of the process environment, installed as the
// environment.
EnvironmentTable* NewEnvironmentTable();

// A table over [strings] alone, not installed (for tests and tools).
EnvironmentTable* NewEnvironmentTableFrom(
    const std::vector<std::string>& strings);

// Frees the table; the process gets back the environment it started with
// when this table was installed.
void DestroyEnvironmentTable(EnvironmentTable* table);

// The variable for environment name [name], made on first use from every
// string of that name (NAME=, NAME. and NAME[ forms, in order). Null after
// raising 6090 for a string that cannot be read.
Var* EnvironmentVariable(EnvironmentTable* table, Context* context,
                         const char* name);

// Reads the text after a name ("=value", ".member...", "[index]...") into
// [var]; false when it cannot be read.
bool ReadEnvironmentText(Context* context, Var* var, const char* text);

// Rewrites the strings of every variable in the table from its value and
// installs the strings as the process environment again.
void UpdateEnvironmentStrings(EnvironmentTable* table);

// Appends the NAME=value strings of [var] under [name] (made upper case) to
// [out]; a value that reads back through ParseLiteral to the same bytes.
void WriteEnvironmentText(Var* var, const char* name,
                          std::vector<std::string>* out);

// Updates the strings, then writes the SET lines that carry the variables
// the code used into the shell of a batch file. False after raising 6002.
bool WriteEnvironmentUpdate(EnvironmentTable* table, Context* context,
                            const char* fileName);

// The SET line that makes a batch file set exactly "[text]" (NAME=value),
// with no part of it run or expanded by the shell.
std::string BatchSetLine(const std::string& text);

// The value of [name] in the table's strings, or null.
const char* EnvironmentString(EnvironmentTable* table, const char* name);

// Visits the strings that begin with [name] (any letter case) followed by
// "=", "." or "[", in order. NextEnvironmentMatch answers the next one or
// null; RemoveEnvironmentMatch takes out the one just visited.
void BeginEnvironmentSearch(EnvironmentTable* table, const char* name,
                            size_t length);
const char* NextEnvironmentMatch(EnvironmentTable* table);
void RemoveEnvironmentMatch(EnvironmentTable* table);
