// Prepared expressions. The first time an expression is evaluated its
// tokens are read once more, the way the evaluator reads them, into a small
// tree; later evaluations run the tree. Numbers then pass between operators
// without temporaries, and nothing is looked up or stepped over again.
//
// The tree keeps what the evaluator would do, step for step: operands are
// read when their operator runs, every operator that can fail goes through
// the same routine, and the current token (which positions messages and
// which a called function starts from) is set to the one the evaluator
// would be standing on. Expressions with forms the tree does not cover
// (?:, the comma operator, "= {...}", "=" before an argument) are left to
// the evaluator.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct Context;
struct EvalStack;
struct Token;

enum class PlanKind : uint8_t {
  kConstant,  // a constant or global: the token's Var
  kLocal,     // a parameter or local slot
  kBinary,    // an arithmetic, bitwise or comparison operator
  kAssign,    // = and op=
  kLogical,   // && and ||
  kPrefix,    // ! ~ unary + and - and prefix ++ and --
  kPostfix,   // postfix ++ and --
  kIndex,     // left [ right ]
  kMember,    // left . name
  kCall,      // a function call with its arguments
};

struct PlanNode {
  PlanKind kind;
  uint16_t code;        // the operator's token code
  int32_t slot;         // kLocal
  Token* token;         // the constant, call, or member token
  Token* position;      // current token when the node's step runs, or
                        // null: the one the evaluation started with
  Token* leftPosition;  // kLogical: where the left truth is taken;
                        // kCall: where the function is looked up
  PlanNode* left;       // the operand, the left operand or the array
  PlanNode* right;      // the right operand or the index
  std::vector<PlanNode*> arguments;
};

struct ExprPlan {
  PlanNode* root;
  // The evaluation this plan stands for.
  Token* end;
  bool eatSemicolon;
  bool allowComma;
  Token* next;        // where the cursor is left
  Token* finalToken;  // the current token afterwards (null: unchanged)
  std::vector<std::unique_ptr<PlanNode>> nodes;
};

// The plan for the expression at [start] evaluated with these arguments
// at the bottom of a stack (no operator waiting): made on first use, null
// when the expression is left to the evaluator.
ExprPlan* PlanFor(Context* context, Token* start, Token* end, bool eatSemicolon,
                  bool allowComma);

// Runs [plan] as EvalExpr would: pushes the value onto [stack] (a
// placeholder when not [exec]) and moves the cursor past the expression.
bool RunPlan(Context* context, const ExprPlan* plan, EvalStack* stack,
             Token** cursor, bool exec);
