// Printable names of variables for messages: the call frames (through the
// engine's hook), the globals and the environment, members joined with ".".
#include "values/variable_name.h"

#include <cstring>

#include "base/context.h"
#include "base/errors.h"
#include "platform/platform.h"
#include "values/environment_object.h"
#include "values/structure.h"
#include "values/value_pools.h"
#include "values/var.h"

namespace {

FrameVariableNameHook gFrameHook = nullptr;

// [buffer] holds a name of [length] bytes for [holder]; extends it with
// members until [var] is found. Names that do not fit are passed over,
// and so are their members, which are longer still.
bool Search(Var* var, Var* holder, char* buffer, size_t size, size_t length) {
  if (holder == var) return true;
  if (holder->data->type != kTypeStruct || EffectiveDims(holder) != 0 ||
      platform::StackRemaining() < values::kNestingReserveBytes) {
    return false;
  }
  MemberList* list = MemberListOf(holder);
  for (MemberEntry* entry = list ? list->first : nullptr; entry;
       entry = entry->next) {
    size_t longer = length + 1 + entry->nameLength;
    if (longer + 1 > size) continue;
    buffer[length] = '.';
    std::memcpy(buffer + length + 1, entry->name, entry->nameLength);
    buffer[longer] = '\0';
    if (Search(var, &entry->var, buffer, size, longer)) return true;
  }
  buffer[length] = '\0';
  return false;
}

}  // namespace

void SetFrameVariableNameHook(FrameVariableNameHook hook) { gFrameHook = hook; }

bool NameUnderHolder(Var* var, const char* name, Var* holder, char* buffer,
                     size_t size) {
  size_t length = std::strlen(name);
  if (length + 1 > size) return false;
  std::memcpy(buffer, name, length + 1);
  if (Search(var, holder, buffer, size, length)) return true;
  buffer[0] = '\0';
  return false;
}

bool NameInTable(Var* var, VarTable* table, char* buffer, size_t size) {
  if (!table) return false;
  for (VarEntry* entry = table->head; entry; entry = entry->next) {
    if (NameUnderHolder(var, entry->name, entry->var, buffer, size)) {
      return true;
    }
  }
  return false;
}

bool VariableName(Var* var, Context* context, char* buffer, size_t size) {
  if (size == 0) return false;
  buffer[0] = '\0';
  if (!context) return false;
  if (gFrameHook && gFrameHook(var, context, buffer, size)) return true;
  for (VarTable* table = context->globals; table; table = table->parent) {
    if (NameInTable(var, table, buffer, size)) return true;
  }
  VarTable* environment =
      context->environment ? context->environment->table : nullptr;
  for (VarTable* table = environment; table; table = table->parent) {
    if (NameInTable(var, table, buffer, size)) return true;
  }
  return false;
}
