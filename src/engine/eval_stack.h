// Evaluation stacks: one contiguous array of {code, kind, operand} slots for
// the interpreter thread; an EvalStack is a window onto the top of it.
//
// Stacks nest like calls: a stack opened with OpenStack lies on top of every
// other one, and must be emptied again (ReleaseStack, or moving its value
// away) before any stack below it pushes. A call's argument stack is read
// (not pushed) while the callee runs above it.
#pragma once

#include <cassert>
#include <cstdint>

#include "values/number.h"
#include "values/var.h"

struct Token;

// Who owns what when an item is removed.
enum StackKind : uint8_t {
  kStackBorrowed = 0,   // the code or a table owns the Var: nothing freed
  kStackOwnedItem = 1,  // a named variable, parameter or member: Var kept
  kStackOwnedVar = 2,   // a temporary: the Var is released with the item
  // An int argument of a call that nobody has asked for as a Var yet: the
  // operand is the value itself (ArgumentVar makes the Var).
  kStackIntArgument = 3,
};

// Set in an argument item's kind while the call has given its Var a name
// (CallFunction); cleared before anything else looks at the kind.
constexpr uint8_t kStackNamedForCall = 0x80;

// The value code of an item; any other code is an operator.
constexpr uint16_t kStackValueCode = 0x0006;

struct StackSlot {
  uint16_t code;     // kStackValueCode, or the operator's token code
  uint8_t kind;      // StackKind; operators are always borrowed
  intptr_t operand;  // a value's Var*, an operator's Token* (may be null)
};

struct EvalStack {
  uint32_t base;   // first slot of this stack in the shared array
  uint32_t count;  // items; position 1 is the top
};

namespace eval_stack_detail {
extern StackSlot* g_slots;
extern uint32_t g_top;       // slots in use over all stacks
extern uint32_t g_capacity;  // slots allocated
extern uint32_t g_keptAliveCount;
void Grow();

// Numeric temporaries that went out of use, with their storage, for the
// next operator result: arithmetic then costs no allocation at all.
constexpr uint32_t kCachedTemps = 64;
extern Var* g_cachedTemps[kCachedTemps];
extern uint32_t g_cachedCount;
}  // namespace eval_stack_detail

// Makes [stack] a new empty stack on top of all others.
inline void OpenStack(EvalStack* stack) {
  stack->base = eval_stack_detail::g_top;
  stack->count = 0;
}

inline uint32_t StackCount(const EvalStack* stack) { return stack->count; }

// The item at [position] (1 is the top). Valid until the next push.
inline StackSlot* StackItem(const EvalStack* stack, uint32_t position) {
  return &eval_stack_detail::g_slots[stack->base + stack->count - position];
}

inline uint16_t StackCode(const EvalStack* stack, uint32_t position) {
  return StackItem(stack, position)->code;
}

inline bool StackIsValue(const EvalStack* stack, uint32_t position) {
  return StackItem(stack, position)->code == kStackValueCode;
}

// The Var of the value item at [position].
inline Var* StackVar(const EvalStack* stack, uint32_t position) {
  return reinterpret_cast<Var*>(StackItem(stack, position)->operand);
}

// The Var of item [k] counted from the bottom (0 is the deepest): argument
// k of a call's argument stack.
inline Var* StackVarFromBottom(const EvalStack* stack, uint32_t k) {
  return reinterpret_cast<Var*>(
      eval_stack_detail::g_slots[stack->base + k].operand);
}

// The item [k] counted from the bottom. Valid until the next push.
inline StackSlot* StackItemFromBottom(const EvalStack* stack, uint32_t k) {
  return &eval_stack_detail::g_slots[stack->base + k];
}

[[gnu::always_inline]] inline void PushSlot(EvalStack* stack, uint16_t code,
                                            StackKind kind, intptr_t operand) {
  using namespace eval_stack_detail;
  if (g_top == g_capacity) Grow();
  StackSlot& slot = g_slots[g_top++];
  slot.code = code;
  slot.kind = kind;
  slot.operand = operand;
  stack->count++;
}

[[gnu::always_inline]] inline void PushVar(EvalStack* stack, Var* var,
                                           StackKind kind) {
  PushSlot(stack, kStackValueCode, kind, reinterpret_cast<intptr_t>(var));
}

// An int argument, named for the call, without a Var until one is needed.
inline void PushIntArgument(EvalStack* stack, int32_t n) {
  PushSlot(stack, kStackValueCode, kStackIntArgument, n);
}

inline int32_t IntArgumentValue(const StackSlot* slot) {
  return static_cast<int32_t>(slot->operand);
}

// Makes the int argument in [slot] a temporary named for the call (see
// NewArgumentTemp), which the slot then holds.
Var* MakeIntArgument(StackSlot* slot);

// The Var of argument [k] (0 is the first) of a call's argument stack.
inline Var* ArgumentVar(const EvalStack* args, uint32_t k) {
  StackSlot* slot = StackItemFromBottom(args, k);
  if (slot->kind == kStackIntArgument) return MakeIntArgument(slot);
  return reinterpret_cast<Var*>(slot->operand);
}

// The same, but null for an int argument that has no Var yet.
inline Var* MadeArgumentVar(const EvalStack* args, uint32_t k) {
  const StackSlot* slot = StackItemFromBottom(args, k);
  if (slot->kind == kStackIntArgument) return nullptr;
  return reinterpret_cast<Var*>(slot->operand);
}

// An operator item; [token] may be null for an operator made by code.
inline void PushOperator(EvalStack* stack, uint16_t code, const Token* token) {
  PushSlot(stack, code, kStackBorrowed, reinterpret_cast<intptr_t>(token));
}

// Pushes a new empty Var (no storage yet) as an owned temporary and returns
// it for the caller to fill (InitVar, Assign, ...).
Var* PushTemp(EvalStack* stack);

// Storages kept alive for the rest of a statement: a member item points
// into its structure's member list, which must outlive an assignment to
// the structure made later in the same statement. A statement takes a mark
// before it runs and gives back what was kept above the mark afterwards.
void KeepAlive(VarData* data);
inline uint32_t KeepAliveMark() { return eval_stack_detail::g_keptAliveCount; }
void ReleaseKeptAliveAbove(uint32_t mark);
inline void ReleaseKeptAlive(uint32_t mark) {
  if (eval_stack_detail::g_keptAliveCount > mark) ReleaseKeptAliveAbove(mark);
}

// A temporary holding a copy of [var] when it is a plain number (no
// element, no array): the copy Assign would make, from reused storage.
// Null for anything else.
Var* CopyNumberTemp(const Var* var);

// Pushes a new int temporary holding [n].
Var* PushIntTemp(EvalStack* stack, int32_t n);

// Pushes a new undefined temporary (a call that returned nothing).
Var* PushUndefinedTemp(EvalStack* stack);

// Pushes the shared undefined placeholder of skip mode: borrowed, and never
// to be changed.
void PushPlaceholder(EvalStack* stack);

// Storage a temporary has to itself and that holds a plain number: the
// storage operator results reuse.
inline bool IsReusableNumber(const VarData* data) {
  return data && data->refcount == 1 && data->dims == 0 &&
         IsNumericType(data->type);
}

// A temporary for an operator result, possibly with numeric storage left
// from an earlier one (operators reuse it); ReleaseTemp keeps such storage
// for the next result. FlushTemps frees what is kept, when no evaluation
// runs any more.
inline Var* NewTemp() {
  using namespace eval_stack_detail;
  return g_cachedCount ? g_cachedTemps[--g_cachedCount] : NewVar();
}
inline void ReleaseTemp(Var* var) {
  using namespace eval_stack_detail;
  VarData* data = var->data;
  if (IsReusableNumber(data) && !IsElementHandle(var) &&
      g_cachedCount < kCachedTemps) {
    var->index = 0;
    var->flags = 0;
    var->isLiteral = 0;
    g_cachedTemps[g_cachedCount++] = var;
    return;
  }
  ReleaseVar(var);
}
void FlushTemps();

// A temporary holding the number [n]: from reused storage when one is
// kept, as MakeNumber would make it.
inline Var* NewNumberTemp(const Number& n) {
  Var* var = NewTemp();
  VarData* data = var->data;
  if (!IsReusableNumber(data)) {
    MakeNumber(var, n);
    return var;
  }
  data->type = n.type;
  data->elemsize = kElementSize[n.type];
  if (n.type == kTypeFloat) {
    data->value.f = n.value.f;
  } else {
    data->value.f = 0;
    data->value.i = n.value.i;
  }
  return var;
}

// A temporary holding the number [n] for an argument its caller names:
// the name goes when the temporary does (ReleaseTemp).
inline Var* NewArgumentTemp(const Number& n) {
  Var* var = NewNumberTemp(n);
  var->flags = 1;
  return var;
}

// What removing [slot] gives back: its Var when it is a temporary.
inline void ReleaseSlot(const StackSlot& slot) {
  if (slot.kind == kStackOwnedVar && slot.code == kStackValueCode) {
    ReleaseTemp(reinterpret_cast<Var*>(slot.operand));
  }
}

// Releases every slot from [keep] up, over all stacks.
inline void ReleaseSlotsFrom(uint32_t keep) {
  using namespace eval_stack_detail;
  while (g_top > keep) ReleaseSlot(g_slots[--g_top]);
}

void RemoveItemsBelowTop(EvalStack* stack, uint32_t n, uint32_t position);

// Removes [n] items starting at [position]: 1 removes from the top, 2
// removes the n items below the top and keeps the top. Owned Vars are
// released.
inline void RemoveItems(EvalStack* stack, uint32_t n, uint32_t position) {
  if (position != 1) {
    RemoveItemsBelowTop(stack, n, position);
    return;
  }
  using namespace eval_stack_detail;
  stack->count -= n;
  while (n--) ReleaseSlot(g_slots[--g_top]);
}

// Removes every item of [stack].
void ReleaseStack(EvalStack* stack);

// Cuts [stack] back to [count] items, releasing the rest and whatever a
// failed evaluation left in stacks above it.
inline void CutStack(EvalStack* stack, uint32_t count) {
  uint32_t keep = stack->base + count;
  if (eval_stack_detail::g_top > keep) ReleaseSlotsFrom(keep);
  stack->count = count;
}

// Moves the top item of [from] onto [to] with its ownership. [to] must be
// the stack directly below [from], or [from] must hold only that item.
inline void MoveTop(EvalStack* from, EvalStack* to) {
  assert(from->count >= 1);
  assert(from->base == to->base + to->count);
  if (from->count > 1) RemoveItems(from, from->count - 1, 2);
  from->count = 0;
  from->base++;
  to->count++;
}

// Removes the top item without releasing anything; the caller takes over
// the Var and the ownership given in [kind].
Var* TakeTop(EvalStack* stack, StackKind* kind);
