// Prepared function bodies. A body made only of blocks, expression
// statements, if/else, while, do/while, for, switch, return, break,
// continue, goto, and labels among the body's own statements is read once
// into a tree of statements on its first call; later calls run the tree
// instead of walking the tokens. The tree does what the statement walker
// does in execute mode, status for status, including the per-statement
// housekeeping; what it leaves out is the walk over branches not taken,
// which in code of these forms has no effect, and a goto's search for its
// label, which is found when the tree is read. A body with a label inside
// a nested statement (a jump into a loop or block) is walked as before.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/plan/int_shortcuts.h"
#include "frontend/function_record.h"

struct Context;
struct EvalStack;
struct ExprPlan;
struct FunctionRecord;
struct Token;

enum class StatementKind : uint8_t {
  // The statements that nest come first: their runs check the stack.
  kBlock,
  kIf,
  kWhile,
  kDo,
  kFor,
  kSwitch,  // list: its cases, defaults and statements in order
  kExpression,
  kEmpty,
  kCase,     // in a switch: the value compared
  kDefault,  // in a switch
  kReturn,
  kBreak,
  kContinue,
  kGoto,   // target: the index of its label among the body's statements
  kLabel,  // a statement of the body itself
};

struct StatementNode {
  StatementKind kind;
  Token* token;  // the first token: current during housekeeping
  Token* close;  // kBlock, kSwitch: its "}"; kCase: its ":"
  // kSwitch, kCase: the token stepping over [close] leaves current (null:
  // none, the step leaves the current token as it is).
  Token* landing;
  // if, while, do, for: where the condition starts (for: null when there is
  // none), and its prepared expression (null: EvalCondition reads it): the
  // expression inside the parentheses when the condition is they alone,
  // otherwise the whole condition.
  Token* condition;
  ExprPlan* conditionPlan;
  // What is current when a prepared condition starts: the condition's
  // first token, or for one in parentheses alone the token stepping into
  // them leaves current. Such a condition also keeps its ")" and the token
  // stepping over it leaves current (both null otherwise).
  Token* conditionEntry;
  Token* conditionClose;
  Token* conditionLanding;
  // A prepared condition of ints told in place (hasTest), and the token
  // the prepared condition leaves current. kReturn: a value of ints told
  // in place (the test's operand, or its operands and operator).
  bool hasTest;
  IntTest test;
  // Else one that reads members or joins two operations, told in place
  // (hasJoinedTest), leaving the same token current.
  bool hasJoinedTest;
  JoinedTest joinedTest;
  Token* conditionAfter;
  // A prepared condition on numbers told in one pass (empty: none); else
  // one of && and || whose truth is told through its operands'. kReturn:
  // a value of ?: on numbers told in one pass.
  std::vector<NumberStep> conditionSteps;
  bool logicalCondition;
  // kExpression: a step on an int local done in place (hasStep).
  bool hasStep;
  IntStep step;
  // kExpression: else an assignment of numbers to a local, done in place
  // when it can be.
  bool storesNumbers;
  // Else a store of numbers into a member of an element, done in place
  // when it can be.
  bool storesMember;
  ExprPlan* plan;       // an expression statement's, a return's, a switch's
                        // or a case's value (null: none)
  Token* valueStart;    // kReturn, kSwitch, kCase: the token after the keyword
  StatementNode* body;  // if: the branch taken; loops: the body
  StatementNode* otherwise;          // if: the else branch, or null
  StatementNode* init;               // for
  StatementNode* increment;          // for, or null
  std::vector<StatementNode*> list;  // kBlock, kSwitch
  // kBlock, kIf: a statement under it nests. One that holds none runs no
  // deeper than the statement around it checked, give or take its own
  // frame, and checks no stack itself.
  bool nests;
  size_t target;  // kGoto: kNoLabel when there is none
  // kSwitch whose cases are all int literals (intCasesOnly): each case's
  // value with its index in [list], in order, and the index of the last
  // default (kNoLabel: none). An int value then finds where it goes
  // without the cases being run, which has no effect with such cases.
  bool intCasesOnly;
  std::vector<std::pair<int32_t, size_t>> intCases;
  size_t lastDefault;
};

constexpr size_t kNoLabel = static_cast<size_t>(-1);

struct BodyPlan {
  StatementNode* body;  // the block of the function's "{" ... "}"
  std::vector<std::unique_ptr<StatementNode>> nodes;
};

// Reads the body of [function] into its plan, or marks it as walked; the
// record keeps the result, which BodyPlanFor answers. False, keeping
// nothing, when the stack was too short to read it: walked this time.
bool MakeBodyPlan(Context* context, FunctionRecord* function);

// The prepared body of [function] (a resolved script function), made on
// its first call; null when the body is walked.
inline BodyPlan* BodyPlanFor(Context* context, FunctionRecord* function) {
  if (!function->bodyPlan && !MakeBodyPlan(context, function)) return nullptr;
  return function->bodyPlan->body ? function->bodyPlan : nullptr;
}

// Runs the body in [context] on [stack] as ExecStatements would with the
// function body's mask, and returns the status.
uint16_t RunBodyPlan(Context* context, const BodyPlan* plan, EvalStack* stack);
