// The environment object of a top context: its table of environment
// variables. The engine adds what else it needs.
#pragma once

struct VarTable;

struct EnvironmentObject {
  VarTable* table;
};
