// The statement executor. Statements are walked on the token list itself:
// loops re-read their conditions from the tokens on every pass, branches
// not taken are walked in skip mode, and a pending goto walks everything in
// search mode until its label turns up.
#include "engine/walk/statements.h"

#include "base/context.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/run_flags.h"
#include "base/standard_streams.h"
#include "console/key_queue.h"
#include "engine/call.h"
#include "engine/eval_stack.h"
#include "engine/plan/expr_plan.h"
#include "engine/stack_guard.h"
#include "engine/walk/eval_expr.h"
#include "frontend/token.h"
#include "platform/platform.h"
#include "values/names.h"
#include "values/operators.h"
#include "values/var.h"

namespace {

// Everything a statement routine needs besides the cursor.
struct Walk {
  Context* context;
  EvalStack* stack;
  // Null while no jump is pending, otherwise the label name being looked for. All nested levels
  // share the one slot, so clearing it at the label ends the search for every enclosing routine at
  // once.
  const char** gotoSlot;
  bool GotoPending() const { return *gotoSlot != nullptr; }
};

// Runs one statement with [mask] plus the single-statement bit.
uint16_t RunOne(const Walk& w, Token** cursor, uint16_t mask, bool exec) {
  return ExecStatements(w.context, cursor, w.stack,
                        static_cast<uint16_t>(mask | kMaskSingle), exec,
                        w.gotoSlot);
}

// Steps over [t] itself, then over a ";" if one follows; a missing ";" raises nothing here.
Token* StepOverSemicolon(Token* t, Context* context) {
  t = NextToken(t, context);
  if (t && t->code == kTokSemicolon) t = NextToken(t, context);
  return t;
}

// if ( expr ) statement [ else statement ]
[[gnu::noinline]] uint16_t ExecIf(const Walk& w, Token** cursor, uint16_t mask,
                                  bool exec) {
  // Taken once, before the branches run, because the goto slot can change in between. If a pending
  // goto finds its label in the first branch, the slot is null afterwards but executing is still
  // false, so the else branch is walked in skip mode and not run as well.
  bool executing = exec && !w.GotoPending();
  bool condition = EvalCondition(w.context, w.stack, cursor, executing);
  if (w.context->state) return ErrorStatus(w.context);
  uint16_t status =
      RunOne(w, cursor, mask, (executing && condition) || w.GotoPending());
  // Only a branch that ended normally leaves the cursor where an "else" can stand. After a break,
  // return or goto it may be in the middle of the branch, and the status goes up without a look at
  // the else.
  if ((status == ST_NEXT || status == ST_DONE) && *cursor &&
      (*cursor)->code == kTokElse) {
    *cursor = NextToken(*cursor, w.context);
    status =
        RunOne(w, cursor, mask, (executing && !condition) || w.GotoPending());
  }
  // Drops the status bits the caller did not ask for. A result of zero lets ExecStatements go on
  // with the next statement.
  return status & mask;
}

// while ( expr ) statement
[[gnu::noinline]] uint16_t ExecWhile(const Walk& w, Token** cursor,
                                     uint16_t mask, bool exec) {
  // When a goto is pending on entry, the condition is only stepped over and the body is walked in
  // search mode. If the label is not there, condition is still false and the loop returns after
  // one pass.
  bool searching = w.GotoPending();
  Token* conditionStart = *cursor;
  uint16_t bodyMask = static_cast<uint16_t>(mask | kMaskBreak | kMaskContinue);
  for (;;) {
    *cursor = conditionStart;
    bool condition =
        EvalCondition(w.context, w.stack, cursor, exec && !searching);
    if (w.context->state) return ErrorStatus(w.context);
    uint16_t status =
        RunOne(w, cursor, bodyMask, searching || (exec && condition));
    if (searching && !w.GotoPending()) {
      searching = false;
      condition = true;  // the jump landed in the body: go on looping
    }
    // The cursor is still inside the body after a break. condition is true here, so the loop goes
    // round once more with exec false: EvalCondition then yields false, the body is walked in skip
    // mode, and the cursor ends up behind it.
    if (status == ST_BREAK) {
      exec = false;  // one more pass in skip mode finds the end
      status = ST_NEXT;
    } else if (status == ST_CONTINUE) {
      status = ST_DONE;
    }
    // A false condition gets here too, after its body was walked in skip mode, so the cursor is
    // already past the loop. ST_RETURN, ST_GOTO and errors leave at once.
    if (condition && (status == ST_DONE || status == ST_NEXT)) continue;
    return status & mask;
  }
}

// do statement while ( expr ) ;
[[gnu::noinline]] uint16_t ExecDo(const Walk& w, Token** cursor, uint16_t mask,
                                  bool exec) {
  Token* bodyStart = *cursor;
  // Known only after the first pass has reached the "while" behind the body; later passes jump
  // straight to it.
  Token* conditionStart = nullptr;
  uint16_t bodyMask = static_cast<uint16_t>(mask | kMaskBreak | kMaskContinue);
  bool ending = false;
  uint16_t status;
  for (bool first = true;; first = false) {
    *cursor = bodyStart;
    status = RunOne(w, cursor, bodyMask, exec);
    // A break or continue on the first pass leaves the cursor inside the body, with the place of
    // the condition still unknown. Walking the body again in skip mode brings the cursor to the
    // "while". Later passes need no such walk, as conditionStart is set by then.
    if (first && (status == ST_BREAK || status == ST_CONTINUE)) {
      *cursor = bodyStart;
      RunOne(w, cursor, bodyMask, false);
      if (w.context->state) return ST_ERROR;
    }
    if (status == ST_CONTINUE) status = ST_DONE;
    if (status == ST_BREAK) {
      status = ST_DONE;
      ending = true;
    }
    if (status != ST_DONE) break;
    if (first) {
      if (!*cursor || (*cursor)->code != kTokWhile) {
        RaiseErrorIfNone(w.context, kMsgDoWithoutWhile);
        return ST_ERROR;
      }
      conditionStart = NextToken(*cursor, w.context);
    }
    *cursor = conditionStart;
    // After a break, in skip mode and while a label is still being sought, the condition is walked
    // only to move the cursor past it. The false this yields also ends the loop. If the jump
    // landed in the body, the slot is clear and the condition counts as usual.
    bool condition = EvalCondition(w.context, w.stack, cursor,
                                   exec && !ending && !w.GotoPending());
    if (w.context->state || !condition) break;
  }
  if (w.context->state) return ErrorStatus(w.context);
  if (status == ST_DONE && *cursor && (*cursor)->code == kTokSemicolon) {
    *cursor = NextToken(*cursor, w.context);
  }
  return status & mask;
}

// for ( initialization ; test ; increment ) statement
[[gnu::noinline]] uint16_t ExecFor(const Walk& w, Token** cursor, uint16_t mask,
                                   bool exec) {
  Token* open = *cursor;
  if (!open || open->code != kTokGroupOpen) {
    RaiseErrorIfNone(w.context, kMsgForFormat);
    return ST_ERROR;
  }
  Context* context = w.context;
  // The bracket's link gives the body's start without reading the header, so skip mode never walks
  // the three header parts.
  Token* close = open->link;
  Token* bodyStart = NextToken(close, context);
  Token* afterBody = nullptr;
  uint16_t bodyMask = static_cast<uint16_t>(mask | kMaskBreak | kMaskContinue);
  uint16_t status = ST_DONE;
  if (exec) {
    *cursor = NextToken(open, context);
    status = RunOne(w, cursor, mask, true);
    if (status == ST_DONE) {
      // The initialization must have consumed its own ";". In "for (i = 0; i < 3; i++)" the cursor
      // now stands on the second "i", and the token before it has to be the first ";".
      Token* before = *cursor ? PrevToken(*cursor, context) : nullptr;
      if (!before || before->code != kTokSemicolon) {
        RaiseErrorIfNone(context, kMsgForFormat);
        return ST_ERROR;
      }
    }
    Token* testStart = *cursor;
    Token* incrementStart = nullptr;
    while (status == ST_DONE) {
      *cursor = testStart;
      bool holds = true;
      // An empty test, as in "for (;;)", counts as true.
      if (*cursor && (*cursor)->code != kTokSemicolon) {
        holds = EvalCondition(context, w.stack, cursor, !w.GotoPending());
        if (context->state) return ErrorStatus(context);
        // While searching, the test was only stepped over and came back false. It is taken as true
        // so that the body is entered and searched for the label.
        if (w.GotoPending()) holds = true;
      }
      if (!holds) break;
      if (!*cursor || (*cursor)->code != kTokSemicolon) {
        RaiseErrorIfNone(context, kMsgForFormat);
        return ST_ERROR;
      }
      incrementStart = NextToken(*cursor, context);
      *cursor = bodyStart;
      status = RunOne(w, cursor, bodyMask, true);
      afterBody = *cursor;
      if (!LoopGoesOn(&status)) break;
      // With an empty increment the token after the second ";" is the ")" itself, and there is
      // nothing to run.
      if (incrementStart != close) {
        *cursor = incrementStart;
        status = ExecStatements(context, cursor, w.stack, kMaskForIncrement,
                                true, w.gotoSlot);
        if (status != ST_DONE) break;
      }
      // The body was walked to its end without meeting the label, so another pass would not find
      // it either and the loop would never stop. Had the label been found, the slot would be clear
      // and the loop would go on with its test, the initialization never having run.
      if (w.GotoPending()) break;
    }
  }
  if (context->state) return ErrorStatus(context);
  status = (status & mask) ? (status & mask) : ST_DONE;
  if (!(status & 0x0303)) {
    // A failed test leaves the cursor in the header and a break leaves it inside the body, so one
    // skip-mode walk from bodyStart puts it behind the loop. With exec false this is the only walk
    // the loop gets.
    if (!w.GotoPending()) {
      *cursor = bodyStart;
      RunOne(w, cursor, bodyMask, false);
      if (context->state) status = ST_ERROR;
    } else if (afterBody) {
      *cursor = afterBody;  // the label was not in the body: search on after it
    }
  }
  return status & mask;
}

// switch ( expr ) { case expr: ... default: ... }
[[gnu::noinline]] uint16_t ExecSwitch(const Walk& w, Token** cursor,
                                      uint16_t mask, bool exec) {
  Context* context = w.context;
  bool executing = exec && !w.GotoPending();
  // The switch value gets a stack of its own because ExecStatements cuts the stack it is given to
  // 0 after each statement, which would drop the value before the later cases are compared. Every
  // return from here on has to cut this stack.
  EvalStack valueStack;
  OpenStack(&valueStack);
  bool valued = false;
  bool ok = EvalExpr(context, &valueStack, cursor, nullptr, &valued, executing,
                     false, true);
  if (!ok || !valued) {
    CutStack(&valueStack, 0);
    RaiseErrorIfNone(context, kMsgSwitchNeedsExpression);
    return ErrorStatus(context);
  }
  Token* open = *cursor;
  if (!open || open->code != kTokBlockOpen) {
    CutStack(&valueStack, 0);
    RaiseErrorIfNone(context, kMsgSwitchNeedsBlock);
    return ST_ERROR;
  }
  Token* close = open->link;
  // Tests exec and not executing: a pending goto must still enter the block to look for its label,
  // while plain skip mode jumps over it by the link.
  if (!exec) {
    *cursor = NextToken(close, context);
    CutStack(&valueStack, 0);
    return ST_DONE;
  }
  Var* value = StackVar(&valueStack, 1);
  // A search compares no cases, so the value need not be defined then.
  if (!w.GotoPending() && !IsDefined(value, context)) {
    CutStack(&valueStack, 0);
    return ST_ERROR;
  }
  // Statements of the body use a stack above the switch value.
  EvalStack bodyStack;
  OpenStack(&bodyStack);
  // The single-statement bit brings control back after each statement, so that the loop below sees
  // every "case", "default" and the closing brace itself. kMaskContinue is not added: a continue
  // is accepted only if an enclosing loop already put that bit into [mask].
  uint16_t bodyMask = static_cast<uint16_t>(mask | kMaskBreak | kMaskSingle);
  bool matched = false;
  bool searching = w.GotoPending();
  Token* defaultStart = nullptr;
  uint16_t status = ST_DONE;
  Token* t = NextToken(open, context);
  while (t) {
    // Reached first without a match, the end sends the walk back to the default part; matched is
    // then true, so the second arrival ends it. With value 9 in "case 1: a; default: b; case 2:
    // c;" the first pass skips all three statements, then b runs and falls through to c.
    if (t == close) {
      if (matched || !defaultStart) break;
      matched = true;
      t = defaultStart;
      continue;
    }
    if (t->code == kTokDefault) {
      t = NextToken(t, context);
      if (t && t->code == kTokCaseColon) t = NextToken(t, context);
      // Only the place is noted. The statements after "default" run on this pass only if an
      // earlier case matched and falls through into them.
      defaultStart = t;
      continue;
    }
    if (t->code == kTokCase) {
      t = NextToken(t, context);
      // Once a case has matched, or during a search, further case expressions are walked in skip
      // mode just to get past them.
      bool compare = !matched && !searching;
      bool caseValued = false;
      if (!t ||
          !EvalExpr(context, &bodyStack, &t, nullptr, &caseValued, compare,
                    false, true) ||
          !caseValued) {
        CutStack(&valueStack, 0);
        RaiseErrorIfNone(context, kMsgCaseNotEvaluated);
        return ErrorStatus(context);
      }
      if (t && t->code == kTokCaseColon) t = NextToken(t, context);
      if (compare && !CaseMatches(context, value, &bodyStack, &matched)) {
        CutStack(&valueStack, 0);
        return ST_ERROR;
      }
      CutStack(&bodyStack, 0);
      continue;
    }
    status = ExecStatements(context, &t, &bodyStack, bodyMask,
                            matched || searching, w.gotoSlot);
    // The label stood inside the body, so the rest runs as if a case had matched, up to a break or
    // the closing brace.
    if (searching && !w.GotoPending()) {
      matched = true;
      searching = false;
    }
    // The break ends here and is not passed up, or it would also end a loop around the switch.
    if (status == ST_BREAK) {
      status = ST_DONE;
      break;
    }
    if (status != ST_DONE) break;
  }
  *cursor = NextToken(close, context);
  CutStack(&valueStack, 0);
  return status & mask;
}

// The prepared expression at the cursor, when the stack is at its bottom.
ExprPlan* StatementPlan(const Walk& w, Token* t) {
  // Null sends the caller to the token walk with EvalExpr instead.
  return t && StackCount(w.stack) == 0
             ? PlanFor(w.context, t, nullptr, true, true)
             : nullptr;
}

// return [ expr ] ;
[[gnu::noinline]] uint16_t ExecReturn(const Walk& w, Token** cursor,
                                      uint16_t mask, bool executing) {
  Context* context = w.context;
  *cursor = NextToken(*cursor, context);
  ExprPlan* plan = executing ? StatementPlan(w, *cursor) : nullptr;
  if (plan) {
    if (!CheckStack(context)) return ErrorStatus(context);
    return ReturnPlanned(context, w.stack, plan, cursor);
  }
  bool valued = false;
  // EvalExpr also fails when there is nothing to evaluate. Without an error in the context that is
  // a plain "return ;", which ends as ST_RETURN with no value.
  if (!*cursor || !EvalExpr(context, w.stack, cursor, nullptr, &valued,
                            executing, true, true)) {
    if (context->state) return ErrorStatus(context);
  }
  if (!executing) return SingleStatus(mask);
  if (valued) return ReturnValueOnStack(context, w.stack);
  return ST_RETURN;
}

// break ; and continue ;
uint16_t ExecJump(const Walk& w, Token** cursor, uint16_t mask, bool executing,
                  uint16_t permit, uint16_t status) {
  Token* t = *cursor;
  // [permit] is the mask bit that loops, and for break also switches, add for their bodies. The
  // check comes before [executing] is looked at, so a misplaced break or continue is an error in
  // skip mode too.
  if (!(mask & permit)) {
    RaiseErrorIfNone(w.context, kMsgCannotEvaluateCode, t->code,
                     TokenText(t->code));
    return ErrorStatus(w.context);
  }
  *cursor = StepOverSemicolon(t, w.context);
  return executing ? status : SingleStatus(mask);
}

// goto label ;
uint16_t ExecGoto(const Walk& w, Token** cursor, uint16_t mask,
                  bool executing) {
  Token* t = *cursor;
  if (executing) {
    // The label name sits in the goto token itself. The slot receives this pointer and no copy, so
    // the string must stay alive until the label is found.
    const char* label = TokenString(t);
    if (!label) {
      RaiseErrorIfNone(w.context, kMsgGotoNeedsLabel);
      return ST_ERROR;
    }
    *w.gotoSlot = label;
    return ST_GOTO;
  }
  *cursor = StepOverSemicolon(t, w.context);
  return SingleStatus(mask);
}

// Takes every token that starts no other statement. A prepared plan runs without the value stack;
// otherwise EvalExpr may leave a value there, which ExecStatements cuts away afterwards.
[[gnu::noinline]] uint16_t ExecExpressionStatement(const Walk& w,
                                                   Token** cursor,
                                                   uint16_t mask,
                                                   bool executing) {
  if (executing) {
    if (ExprPlan* plan = StatementPlan(w, *cursor)) {
      return CheckStack(w.context) && RunPlanDropped(w.context, plan, cursor)
                 ? SingleStatus(mask)
                 : ErrorStatus(w.context);
    }
  }
  bool valued = false;
  if (!EvalExpr(w.context, w.stack, cursor, nullptr, &valued, executing, true,
                true)) {
    Token* t = *cursor;
    // At the end of the list there is no token to name, so the message uses the placeholder code.
    uint16_t code = t ? t->code : uint16_t{kTokPlaceholder};
    RaiseErrorIfNone(w.context, kMsgCannotEvaluateCode, code, TokenText(code));
    return ErrorStatus(w.context);
  }
  return SingleStatus(mask);
}

}  // namespace

// Picks the routine by the code of the token at the cursor; the routines come back here through
// RunOne for their bodies. ST_NEXT carries on with the next statement, and any other status goes
// to the caller.
uint16_t ExecStatements(Context* context, Token** cursor, EvalStack* stack,
                        uint16_t mask, bool exec, const char** gotoSlot) {
  Walk w{context, stack, gotoSlot};
  for (;;) {
    if (exec && !Housekeeping(context)) return ErrorStatus(context);
    Token* t = *cursor;
    if (!t) return ST_BLOCKEND;  // only markers were left
    // Worked out anew for each statement, since a label passed in the last round may have cleared
    // the slot.
    bool executing = exec && !*gotoSlot;
    uint32_t kept = KeepAliveMark();
    uint16_t status;
    switch (t->code) {
      case kTokBlockOpen: {
        Token* close = t->link;
        status = SingleStatus(mask);
        // Skip mode does not look inside a block but jumps over it by the link. Otherwise the
        // block runs with its own cursor and without the single-statement bit, up to its "}". The
        // outer cursor goes behind the "}" however the block ended.
        if (exec) {
          Token* inner = NextToken(t, context);
          status = ExecStatements(context, &inner, stack,
                                  static_cast<uint16_t>(mask & ~kMaskSingle),
                                  true, gotoSlot);
          if (status == ST_BLOCKEND) status = SingleStatus(mask);
        }
        *cursor = NextToken(close, context);
        break;
      }
      case kTokBlockClose:
        return ST_BLOCKEND;
      case kTokLabel:
        if (*gotoSlot && EqualsIgnoreCase(*gotoSlot, TokenString(t))) {
          *gotoSlot = nullptr;
        }
        *cursor = NextToken(t, context);
        continue;  // not a statement: the one after it follows
      case kTokBreak:
        status = ExecJump(w, cursor, mask, executing, kMaskBreak, ST_BREAK);
        break;
      case kTokContinue:
        status =
            ExecJump(w, cursor, mask, executing, kMaskContinue, ST_CONTINUE);
        break;
      case kTokGoto:
        status = ExecGoto(w, cursor, mask, executing);
        break;
      case kTokReturn:
        status = ExecReturn(w, cursor, mask, executing);
        break;
      case kTokIf:
        *cursor = NextToken(t, context);
        // The compound statements get exec and not executing, so that during a search they still
        // walk their bodies in search mode and can find the label there.
        status = ExecIf(w, cursor, mask, exec);
        break;
      case kTokWhile:
        *cursor = NextToken(t, context);
        status = ExecWhile(w, cursor, mask, exec);
        break;
      case kTokDo:
        *cursor = NextToken(t, context);
        status = ExecDo(w, cursor, mask, exec);
        break;
      case kTokFor:
        *cursor = NextToken(t, context);
        status = ExecFor(w, cursor, mask, exec);
        break;
      case kTokSwitch:
        *cursor = NextToken(t, context);
        status = ExecSwitch(w, cursor, mask, exec);
        break;
      default:
        status = ExecExpressionStatement(w, cursor, mask, executing);
        break;
    }
    // Runs after every statement, a return included, so nothing that must outlive the statement
    // may be left on this stack.
    CutStack(stack, 0);
    ReleaseKeptAlive(kept);
    if (status != ST_NEXT) return status;
  }
}
