// Finding and calling functions, argument and local slots, return values
// and exit requests.
#pragma once

#include <cstdint>

#include "base/context.h"
#include "engine/eval_stack.h"
#include "values/number.h"

struct FunctionRecord;
struct Var;

// [name] in [context]'s own function list, else in its libraries (the
// record made for a library row is listed, so the next lookup is direct).
// Null when there is none; with [complain] 1403 is raised.
FunctionRecord* FindFunction(Context* context, const char* name, bool complain);

// The context whose function list [context] uses: itself when it owns
// one, else the nearest ancestor that does.
Context* FunctionListOwner(Context* context);

// Calls [function] with the [argc] arguments on [args] (the first is the
// deepest) in a child context of [context]. The callee's error or exit
// becomes [context]'s. True when a value was returned: pushed onto [args],
// or, given [number], a plain number returned by ReturnNumber in
// [*number] (its type 0 when the value was pushed instead). With [drop]
// the caller drops the value: none is made, and the result is false.
// [named]: the caller gives each argument its name for the call, and
// takes it back as soon as the call returns; [args] may then hold int
// items without a Var (ArgumentVar).
bool CallFunction(FunctionRecord* function, Context* context, EvalStack* args,
                  uint32_t argc, Number* number = nullptr, bool drop = false,
                  bool named = false);

// CallFunction for a script function and for a library function, the
// value wanted given as a ReturnWanted (a number only with [number]).
// A library function runs with no locals and no body: its context holds
// what the library interface reads.
bool CallScript(FunctionRecord* function, Context* context, EvalStack* args,
                uint32_t argc, Number* number, uint8_t wanted, bool named);
bool CallBuiltin(FunctionRecord* function, Context* context, EvalStack* args,
                 uint32_t argc, Number* number, uint8_t wanted, bool named);

// Raises 1404 for argument [k], which was not passed; null.
Var* MissingArgument(Context* context, uint32_t k);

// Argument [k] (0 is the first); null after raising 1404.
inline Var* Argument(Context* context, uint32_t k) {
  return k < context->argc ? ArgumentVar(context->args, k)
                           : MissingArgument(context, k);
}

// A local of the running script function, made undefined on first use.
Var* NewLocal(Context* context, int32_t slot);

// Parameter (negative [slot]: -1 is the first) or local of the running
// script function; a local is made undefined on first use. Null after 1404.
inline Var* LocalSlot(Context* context, int32_t slot) {
  if (slot < 0) return Argument(context, static_cast<uint32_t>(-1 - slot));
  Var* entry = context->locals[slot];
  return entry ? entry : NewLocal(context, slot);
}

// Stores the return value: [mode] 1 a copy of [var], 0 [var] itself owned by
// the context, 2 [var] itself, borrowed.
void SetReturn(Context* context, Var* var, int mode);

// The copy of [var] a function returns with mode 1, owned by the caller;
// null after an error.
Var* ReturnedCopy(Context* context, Var* var);

// ReturnNumber for a caller that takes no number as it is, or after an
// earlier return value.
void ReturnNumberSlowly(Context* context, const Number& n);

// Returns the number [n]: as it is to a caller that wants numbers so,
// else in a temporary.
[[gnu::always_inline]] inline void ReturnNumber(Context* context,
                                                const Number& n) {
  if (context->returnWanted != kWantNumber || context->returnValue) {
    ReturnNumberSlowly(context, n);
    return;
  }
  context->returnNumberType = n.type;
  if (n.type == kTypeFloat) {
    context->returnFloat = n.value.f;
  } else {
    context->returnInt = n.value.i;
  }
}

// The state becomes exit with [code] unless an error or exit is pending.
void RequestExit(Context* context, int32_t code);

// The [i]-th name a running script function can see (passed parameters
// from the last to the first, then every local, made when still unused)
// with its Var; null past the end.
Var* VariablesOf(FunctionRecord* function, Context* context, uint32_t i,
                 const char** name);
