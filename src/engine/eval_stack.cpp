// The shared slot array behind every evaluation stack.
#include "engine/eval_stack.h"

#include <cassert>
#include <cstdlib>

#include "base/errors.h"
#include "base/messages.h"
#include "engine/literal_copies.h"
#include "values/var.h"

namespace eval_stack_detail {

// Grow may move this array, so an EvalStack holds indexes into it, and a StackSlot pointer is good
// only until the next push.
StackSlot* g_slots = nullptr;
uint32_t g_top = 0;
uint32_t g_capacity = 0;
uint32_t g_keptAliveCount = 0;
Var* g_cachedTemps[kCachedTemps];
uint32_t g_cachedCount = 0;

void Grow() {
  // The first push finds top and capacity both 0 and allocates 1024 slots; later calls double that
  // to 2048, 4096 and so on.
  uint32_t capacity = g_capacity ? g_capacity * 2 : 1024;
  void* slots = realloc(g_slots, sizeof(StackSlot) * capacity);
  if (!slots) ShowFatalError(kMsgOutOfMemory);
  g_slots = static_cast<StackSlot*>(slots);
  g_capacity = capacity;
}

}  // namespace eval_stack_detail

using namespace eval_stack_detail;

namespace {

// Skip mode pushes this one undefined Var everywhere; nothing changes it.
Var* g_placeholder = nullptr;

VarData** g_keptAlive = nullptr;
uint32_t g_keptAliveCapacity = 0;

}  // namespace

void KeepAlive(VarData* data) {
  // Kept last already, by this statement or one around it that ends
  // later: the storage lives long enough (a.x += a.y keeps a once).
  if (g_keptAliveCount && g_keptAlive[g_keptAliveCount - 1] == data) return;
  if (g_keptAliveCount == g_keptAliveCapacity) {
    uint32_t capacity = g_keptAliveCapacity ? g_keptAliveCapacity * 2 : 64;
    void* kept = realloc(g_keptAlive, sizeof(VarData*) * capacity);
    if (!kept) ShowFatalError(kMsgOutOfMemory);
    g_keptAlive = static_cast<VarData**>(kept);
    g_keptAliveCapacity = capacity;
  }
  // The list holds one reference per entry, which ReleaseKeptAliveAbove gives back.
  RetainVarData(data);
  g_keptAlive[g_keptAliveCount++] = data;
}

void ReleaseKeptAliveAbove(uint32_t mark) {
  // Marks nest, so entries go newest first: with 5 kept and a mark of 2, entries 4, 3 and 2 are
  // released and the outer statement's two stay.
  while (g_keptAliveCount > mark)
    ReleaseVarData(g_keptAlive[--g_keptAliveCount]);
}

// Cached Vars go through ReleaseVar because ReleaseTemp would put them straight back into the
// cache. Clearing the placeholder lets the next PushPlaceholder make a new one.
void FlushTemps() {
  FlushLiteralCopies();
  while (g_cachedCount) ReleaseVar(g_cachedTemps[--g_cachedCount]);
  if (g_placeholder) ReleaseVar(g_placeholder);
  g_placeholder = nullptr;
}

Var* CopyNumberTemp(const Var* var) {
  const VarData* from = var->data;
  if (!from || IsElementHandle(var) || from->dims != 0 ||
      !IsNumericType(from->type)) {
    return nullptr;
  }
  Var* copy = NewTemp();
  VarData* data = copy->data;
  // NewTemp gives either a cached Var with numeric storage or a new one without; the latter needs
  // InitVar, after which the data pointer must be read again.
  if (!IsReusableNumber(data)) {
    InitVar(copy, from->type, 0);
    data = copy->data;
  }
  data->type = from->type;
  data->elemsize = from->elemsize;
  data->value = from->value;
  return copy;
}

Var* PushTemp(EvalStack* stack) {
  Var* var = NewVar();
  PushVar(stack, var, kStackOwnedVar);
  return var;
}

Var* PushIntTemp(EvalStack* stack, int32_t n) {
  Var* var = NewNumberTemp(IntNumber(n));
  PushVar(stack, var, kStackOwnedVar);
  return var;
}

// The number is read before the operand is overwritten. Changing the kind makes later ArgumentVar
// calls return this same Var, and lets ReleaseSlot release it.
Var* MakeIntArgument(StackSlot* slot) {
  Var* var = NewArgumentTemp(IntNumber(IntArgumentValue(slot)));
  slot->kind = kStackOwnedVar;
  slot->operand = reinterpret_cast<intptr_t>(var);
  return var;
}

Var* PushUndefinedTemp(EvalStack* stack) {
  Var* var = PushTemp(stack);
  InitVar(var, kTypeUnknown, 0);
  return var;
}

void PushPlaceholder(EvalStack* stack) {
  if (!g_placeholder) {
    g_placeholder = NewVar();
    InitVar(g_placeholder, kTypeUnknown, 0);
  }
  PushVar(stack, g_placeholder, kStackBorrowed);
}

void RemoveItemsBelowTop(EvalStack* stack, uint32_t n, uint32_t position) {
  assert(stack->base + stack->count == g_top);
  assert(position >= 1 && n + position - 1 <= stack->count);
  // With g_top 10, n 2 and position 2, end is 9 and start 7: slots 7 and 8 are released, slot 9
  // moves down to 7, and g_top becomes 8.
  uint32_t end = g_top - (position - 1);  // one past the last removed
  uint32_t start = end - n;
  for (uint32_t i = start; i < end; i++) ReleaseSlot(g_slots[i]);
  for (uint32_t i = end; i < g_top; i++) g_slots[i - n] = g_slots[i];
  g_top -= n;
  stack->count -= n;
}

void ReleaseStack(EvalStack* stack) {
  if (stack->count) RemoveItems(stack, stack->count, 1);
}

Var* TakeTop(EvalStack* stack, StackKind* kind) {
  assert(stack->count >= 1 && stack->base + stack->count == g_top);
  // The slot's contents stay readable after the top drops, until another push overwrites them.
  StackSlot& slot = g_slots[--g_top];
  stack->count--;
  if (kind) *kind = static_cast<StackKind>(slot.kind);
  return reinterpret_cast<Var*>(slot.operand);
}
