// The environment object of a top context: its table of environment
// variables. The driver adds what else it needs.
#pragma once

struct VarTable;

struct EnvironmentObject {
  VarTable* table;
  // Makes the process environment agree with the table.
  void (*updateProcess)(EnvironmentObject* self) = nullptr;
};
