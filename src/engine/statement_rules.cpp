// The rules both statement paths apply.
#include "engine/statement_rules.h"

#include "base/standard_streams.h"
#include "engine/eval_stack.h"
#include "values/operators.h"
#include "values/var.h"

bool StopOnBreak(Context* context) {
  g_breakFlag.store(false);
  WriteStandardOutput(context, "\n^C\n");
  RequestExit(context, 0);
  return false;
}

bool PumpBeforeStatement(Context* context) {
  return g_windowProcedureNesting != 0 || !platform::PumpDueMessage() ||
         context->state == kStateNone;
}

uint16_t ReturnValueOnStack(Context* context, EvalStack* stack) {
  StackKind kind;
  Var* value = StackVar(stack, 1);
  if (value->isLiteral) {
    Var* copy = NewVar();
    if (!CopyString(copy, context, value)) {
      ReleaseVar(copy);
      return ErrorStatus(context);
    }
    SetReturn(context, copy, kReturnOwned);
  } else if (!IsDefined(value, context)) {
    return ErrorStatus(context);
  } else if (StackItem(stack, 1)->kind == kStackOwnedVar &&
             !IsAddressable(value)) {
    // A temporary nobody else sees becomes the return value itself.
    SetReturn(context, TakeTop(stack, &kind), kReturnOwned);
  } else {
    SetReturn(context, value, kReturnCopy);
  }
  return ST_RETURN;
}

bool CaseMatches(Context* context, Var* value, EvalStack* caseStack,
                 bool* matched) {
  Var* caseValue = StackVar(caseStack, 1);
  if (!IsDefined(caseValue, context)) return false;
  *matched = Compare(value, caseValue) == 0;
  return true;
}

uint16_t ReturnPlannedVar(Context* context, EvalStack* stack,
                          PlanValue* planned) {
  PlanValue& value = *planned;
  if (Var* copy = CopyNumberTemp(value.var)) {
    // So is the value of a plain number variable, as a copy would be.
    ReleasePlanValue(&value);
    SetReturn(context, copy, kReturnOwned);
    return ST_RETURN;
  }
  PushPlanValue(stack, &value);
  return ReturnValueOnStack(context, stack);
}
