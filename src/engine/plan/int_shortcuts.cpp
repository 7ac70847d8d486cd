// Reading a prepared condition or statement into its int shortcut.
#include "engine/plan/int_shortcuts.h"

#include "engine/plan/expr_plan.h"

namespace {

bool OperandOf(const PlanNode* n, IntOperand* out) {
  *out = IntOperand{IntOperand::kLiteral, 0, 0, nullptr};
  switch (n->kind) {
    case PlanKind::kNumber:
      if (n->number.type != kTypeInt) return false;
      out->value = n->number.value.i;
      return true;
    case PlanKind::kLocal:
      out->kind = IntOperand::kLocal;
      out->slot = n->slot;
      return true;
    case PlanKind::kConstant:
      out->kind = IntOperand::kVar;
      out->token = n->token;
      return true;
    default:
      return false;
  }
}

bool IsLocal(const PlanNode* n, int32_t slot) {
  return n->kind == PlanKind::kLocal && n->slot == slot;
}

}  // namespace

bool MakeIntTest(const ExprPlan* plan, IntTest* test) {
  const PlanNode* root = plan->root;
  if (root->kind == PlanKind::kBinary) {
    test->op = root->op;
    return root->op != NumberOp::kNone && OperandOf(root->left, &test->left) &&
           OperandOf(root->right, &test->right);
  }
  test->op = NumberOp::kNone;
  return OperandOf(root, &test->left);
}

bool MakeIntStep(const ExprPlan* plan, IntStep* step) {
  const PlanNode* root = plan->root;
  const PlanNode* target = root->left;
  if (!target || target->kind != PlanKind::kLocal || target->slot < 0) {
    return false;
  }
  step->slot = target->slot;
  bool counts = root->code == kTokIncrement || root->code == kTokDecrement;
  if (root->kind == PlanKind::kPostfix || root->kind == PlanKind::kPrefix) {
    if (!counts) return false;
    step->op = NumberOp::kAdd;
    step->operand = IntOperand{IntOperand::kLiteral, 0,
                               root->code == kTokIncrement ? 1 : -1, nullptr};
    return true;
  }
  if (root->kind != PlanKind::kAssign) return false;
  const PlanNode* value = root->right;
  if (root->op != NumberOp::kNone) {
    // t op= x
    step->op = root->op;
    return OperandOf(value, &step->operand);
  }
  // t = t op x
  if (root->code != kTokAssign || value->kind != PlanKind::kBinary ||
      value->op == NumberOp::kNone || !IsLocal(value->left, step->slot)) {
    return false;
  }
  step->op = value->op;
  return OperandOf(value->right, &step->operand);
}
