// Reading a prepared condition or statement into its int shortcut.
#include "engine/plan/int_shortcuts.h"

#include "engine/expr_tokens.h"
#include "engine/plan/element_reads.h"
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

namespace {

// The literal 0, the side an operation alone leaves unread.
JoinedTest::Side NoSide() {
  return JoinedTest::Side{IntOperand{IntOperand::kLiteral, 0, 0, nullptr},
                          IntNumber(0), nullptr, false, false};
}

bool SideOf(const PlanNode* n, JoinedTest::Side* side) {
  *side = NoSide();
  if (n->elementMember) {
    side->member = n;
    return true;
  }
  if (n->kind == PlanKind::kNumber) {
    side->literal = n->number;
    return true;
  }
  return OperandOf(n, &side->operand);
}

bool OperationOf(const PlanNode* n, JoinedTest::Operation* operation) {
  if (n->kind == PlanKind::kBinary && n->op != NumberOp::kNone) {
    operation->op = n->op;
    return SideOf(n->left, &operation->left) &&
           SideOf(n->right, &operation->right);
  }
  operation->op = NumberOp::kNone;
  operation->right = NoSide();
  return SideOf(n, &operation->left);
}

}  // namespace

bool MakeJoinedTest(const ExprPlan* plan, JoinedTest* test) {
  const PlanNode* root = plan->root;
  test->join = 0;
  if (root->kind == PlanKind::kLogical) {
    test->join = root->code;
    if (!OperationOf(root->left, &test->first) ||
        !OperationOf(root->right, &test->second)) {
      return false;
    }
  } else if (!OperationOf(root, &test->first)) {
    return false;
  } else {
    test->second = test->first;
  }
  // The sides in the order they are read: each is read only after those
  // before it, so the first member's element is at hand for the rest.
  JoinedTest::Side* sides[] = {&test->first.left, &test->first.right,
                               &test->second.left, &test->second.right};
  const size_t count = test->join ? 4 : 2;
  const PlanNode* kept = nullptr;
  for (size_t k = 0; k < count; k++) {
    JoinedTest::Side* side = sides[k];
    if (!side->member) continue;
    if (!kept) {
      kept = side->member;
      side->keepsElement = true;
    } else {
      side->sameElement = SameElement(kept, side->member);
    }
  }
  return test->join != 0 || kept;
}

namespace {

// The number [side] gives: a member is read where it lies, from the kept
// element's member list [list] when it is of that element.
[[gnu::always_inline]] inline bool SideNumber(const JoinedTest::Side& side,
                                              Context* context,
                                              MemberList** list, Number* out) {
  if (const PlanNode* n = side.member) {
    VarData* storage;
    MemberList* members =
        side.sameElement ? *list : PresentElementListOf(n, context, &storage);
    if (!members) return false;
    if (side.keepsElement) *list = members;
    const Var* member = PresentMemberIn(n, members);
    return member && MemberNumber(member, out);
  }
  if (side.operand.kind == IntOperand::kLiteral) {
    CopyNumber(out, side.literal);
    return true;
  }
  Var* var;
  int32_t argument;
  if (!LocateOperand(side.operand, context, &var, &argument)) return false;
  if (!var) {
    SetIntNumber(out, argument);
    return true;
  }
  return ReadNumber(var, out);
}

[[gnu::always_inline]] inline bool OperationTruth(
    const JoinedTest::Operation& operation, Context* context, MemberList** list,
    bool* truth) {
  Number a, b, r;
  if (!SideNumber(operation.left, context, list, &a)) return false;
  if (operation.op == NumberOp::kNone) {
    *truth = NumberTruth(a);
    return true;
  }
  if (!SideNumber(operation.right, context, list, &b)) return false;
  if (a.type == kTypeInt && b.type == kTypeInt) {
    int32_t i;
    if (!IntOperation(operation.op, a.value.i, b.value.i, &i)) return false;
    *truth = i != 0;
    return true;
  }
  if (!NumberOperation(operation.op, a, b, &r)) return false;
  *truth = NumberTruth(r);
  return true;
}

}  // namespace

bool RunJoinedTest(const JoinedTest& test, Context* context, bool* truth) {
  MemberList* list = nullptr;
  bool value;
  if (!OperationTruth(test.first, context, &list, &value)) return false;
  if (test.join != 0 && (test.join == kTokLogAnd) == value &&
      !OperationTruth(test.second, context, &list, &value)) {
    return false;
  }
  *truth = value;
  return true;
}

namespace {

// Builds the steps of an expression on numbers, depth first, the way the
// prepared expression evaluates it: left operand, then right.
struct StepWriter {
  explicit StepWriter(std::vector<NumberStep>* out) : steps(out) {}

  std::vector<NumberStep>* steps;
  int held = 0;
  int mostHeld = 0;
  // The element the last kMemberAt step reads, named by an array and an
  // index that are leaves, while every step written after it is sure to
  // follow it; [known] false otherwise.
  struct KnownElement {
    bool known = false;
    IntOperand array;
    IntOperand index;
  } last;
  uint32_t memberSteps = 0;

  // Deeper or longer expressions are left to the prepared expression.
  static constexpr size_t kMaxSteps = 512;

  NumberStep& Add(NumberStep::Kind kind) {
    steps->push_back(NumberStep{});
    NumberStep& s = steps->back();
    s.kind = kind;
    s.op = NumberOp::kNone;
    s.orElse = false;
    s.jump = 0;
    s.operand = IntOperand{IntOperand::kLiteral, 0, 0, nullptr};
    s.literal = IntNumber(0);
    s.position = nullptr;
    s.node = nullptr;
    return s;
  }

  // A leaf as the operand of [s].
  static bool Leaf(const PlanNode* n, NumberStep* s) {
    switch (n->kind) {
      case PlanKind::kNumber:
        s->literal = n->number;
        return true;
      case PlanKind::kLocal:
        s->operand.kind = IntOperand::kLocal;
        s->operand.slot = n->slot;
        return true;
      case PlanKind::kConstant:
        s->operand.kind = IntOperand::kVar;
        s->operand.token = n->token;
        return true;
      default:
        return false;
    }
  }

  static bool IsLeaf(const PlanNode* n) {
    return n->kind == PlanKind::kNumber || n->kind == PlanKind::kLocal ||
           n->kind == PlanKind::kConstant;
  }

  // An array named by a local or a global, read with nothing evaluated.
  static bool Named(const PlanNode* n, IntOperand* out) {
    if (n->kind == PlanKind::kLocal) {
      *out = IntOperand{IntOperand::kLocal, n->slot, 0, nullptr};
      return true;
    }
    if (n->kind == PlanKind::kConstant) {
      *out = IntOperand{IntOperand::kVar, 0, 0, n->token};
      return true;
    }
    return false;
  }

  bool Hold() {
    Add(NumberStep::kHold);
    if (++held > mostHeld) mostHeld = held;
    return mostHeld <= kMaxHeldNumbers;
  }

  // a[k] or g[i][k]: the indexes in order, then the read.
  bool Element(const PlanNode* n) {
    IntOperand array;
    NumberStep::Kind kind = NumberStep::kElement;
    if (Named(n->left, &array)) {
      if (!Write(n->right)) return false;
    } else if (n->left->kind == PlanKind::kIndex &&
               Named(n->left->left, &array)) {
      if (!Write(n->left->right) || !Hold() || !Write(n->right)) return false;
      held--;
      kind = NumberStep::kRowElement;
    } else {
      return false;
    }
    NumberStep& s = Add(kind);
    s.operand = array;
    s.position = n->position;
    return true;
  }

  // An index that is a local or an int literal: read again, it gives
  // what it gave, when only reads came between.
  static bool LeafIndex(const PlanNode* n, IntOperand* out) {
    if (n->kind == PlanKind::kLocal) {
      *out = IntOperand{IntOperand::kLocal, n->slot, 0, nullptr};
      return true;
    }
    if (n->kind == PlanKind::kNumber && n->number.type == kTypeInt) {
      *out = IntOperand{IntOperand::kLiteral, 0, n->number.value.i, nullptr};
      return true;
    }
    return false;
  }

  static bool SameOperand(const IntOperand& a, const IntOperand& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
      case IntOperand::kLiteral:
        return a.value == b.value;
      case IntOperand::kLocal:
        return a.slot == b.slot;
      case IntOperand::kVar:
        return TokenVar(a.token) == TokenVar(b.token);
    }
    return false;
  }

  // a[k].x: the index, then the read, in one step when the index is a
  // leaf; a member of the element the last read found, from what it found.
  bool Member(const PlanNode* n) {
    const PlanNode* index = n->left;
    IntOperand array, at;
    if (index->kind != PlanKind::kIndex || n->memberName.length == 0 ||
        !Named(index->left, &array)) {
      return false;
    }
    const bool leafIndex = LeafIndex(index->right, &at);
    if (leafIndex && last.known && SameOperand(last.array, array) &&
        SameOperand(last.index, at)) {
      NumberStep& s = Add(NumberStep::kMemberAgain);
      s.position = n->position;
      s.node = n;
      return true;
    }
    if (!leafIndex && !Write(index->right)) return false;
    NumberStep& s =
        Add(leafIndex ? NumberStep::kMemberAt : NumberStep::kMember);
    s.operand = array;
    s.position = n->position;
    s.node = n;
    memberSteps++;
    last = KnownElement{};
    if (leafIndex) last = KnownElement{true, array, at};
    return true;
  }

  bool Write(const PlanNode* n) {
    if (steps->size() >= kMaxSteps) return false;
    if (IsLeaf(n)) return Leaf(n, &Add(NumberStep::kLoad));
    switch (n->kind) {
      case PlanKind::kBinary:
        return n->op != NumberOp::kNone && Binary(n);
      case PlanKind::kPrefix:
        if (n->code == kTokUnaryMinus || n->code == kTokNot) {
          if (!Write(n->left)) return false;
          Add(n->code == kTokNot ? NumberStep::kNot : NumberStep::kNegate);
          return true;
        }
        // Unary plus leaves a number as it is.
        return n->code == kTokUnaryPlus && Write(n->left);
      case PlanKind::kLogical:
        return Logical(n);
      case PlanKind::kIndex:
        return Element(n);
      case PlanKind::kMember:
        return Member(n);
      case PlanKind::kConditional:
        return Conditional(n);
      default:
        return false;
    }
  }

  // A branch of ?:, an evaluation of its own whose value is taken.
  bool Branch(const ExprPlan* branch) {
    return branch && branch->root && Write(branch->root);
  }

  // c ? a : b as RunConditional tells it, with the tokens each step of its
  // leaves current: the condition's truth, the "?" or the ":" stepped
  // over, then one branch, which leaves its final token current.
  bool Conditional(const PlanNode* n) {
    const ExprPlan* first = n->branches[0];
    const ExprPlan* second = n->branches[1];
    if (!first || !second || !first->next || !Write(n->left)) return false;
    Token* question = expr_tokens::LandingToken(n->token);
    Token* colon = expr_tokens::LandingToken(first->next);
    // The step over "?" or ":" makes the truth's token current no more.
    const bool landings = question && colon;
    const size_t choose = steps->size();
    Add(NumberStep::kChoose).position = landings ? question : n->leftPosition;
    if (!landings) Add(NumberStep::kMark).position = question;
    // Either branch may be skipped: an element read in the first is not
    // sure to have been read before the second.
    const KnownElement before = last;
    if (!Branch(first)) return false;
    Token* afterFirst = second->finalToken;
    if (!afterFirst) afterFirst = colon;
    if (!afterFirst) afterFirst = first->finalToken;
    const size_t skip = steps->size();
    Add(NumberStep::kMark).position = afterFirst;
    (*steps)[choose].jump = static_cast<uint16_t>(steps->size());
    if (colon) Add(NumberStep::kMark).position = colon;
    last = before;
    if (!Branch(second)) return false;
    if (second->finalToken) {
      Add(NumberStep::kMark).position = second->finalToken;
    }
    (*steps)[skip].jump = static_cast<uint16_t>(steps->size());
    last = KnownElement{};
    return steps->size() < kMaxSteps;
  }

  bool Binary(const PlanNode* n) {
    if (!Write(n->left)) return false;
    if (IsLeaf(n->right)) {
      NumberStep& s = Add(NumberStep::kApply);
      s.op = n->op;
      return Leaf(n->right, &s);
    }
    if (!Hold() || !Write(n->right)) return false;
    held--;
    Add(NumberStep::kApplyHeld).op = n->op;
    return true;
  }

  bool Logical(const PlanNode* n) {
    if (!Write(n->left)) return false;
    size_t decide = steps->size();
    NumberStep& s = Add(NumberStep::kDecide);
    s.orElse = n->code == kTokLogOr;
    s.position = n->leftPosition;
    const uint32_t membersBefore = memberSteps;
    if (!Write(n->right)) return false;
    // The right side may be skipped: an element it read is not sure to
    // have been read after it.
    if (memberSteps != membersBefore) last = KnownElement{};
    Add(NumberStep::kTruth).position = n->position;
    (*steps)[decide].jump = static_cast<uint16_t>(steps->size());
    return true;
  }
};

}  // namespace

bool MakeNumberSteps(const PlanNode* n, std::vector<NumberStep>* steps) {
  steps->clear();
  StepWriter writer(steps);
  if (writer.Write(n)) return true;
  steps->clear();
  return false;
}

namespace {

// The int an operand holds, when it is a plain int (a literal, or a
// variable or int argument).
[[gnu::always_inline]] inline bool StepInt(const NumberStep& s,
                                           Context* context, int32_t* out) {
  if (s.operand.kind == IntOperand::kLiteral) {
    *out = s.literal.value.i;
    return s.literal.type == kTypeInt;
  }
  return ReadIntOperand(s.operand, context, out);
}

// The array a read step names, as it is: a local or argument already made
// or a global; null for anything else (an int argument has no array).
[[gnu::always_inline]] inline Var* StepArray(const IntOperand& o,
                                             Context* context) {
  if (o.kind == IntOperand::kVar) return TokenVar(o.token);
  if (o.slot >= 0) return context->locals[o.slot];
  const uint32_t k = static_cast<uint32_t>(-1 - o.slot);
  if (k >= context->argc) return nullptr;
  const StackSlot* item = StackItemFromBottom(context->args, k);
  if (item->kind == kStackIntArgument) return nullptr;
  return reinterpret_cast<Var*>(item->operand);
}

// The number a read step finds at index [k] (of row [row] for a row's
// element), when it lies there as an int or float; false when anything
// would have to be grown, made or looked up, or for a view or a negative
// index. Only reads, but for the current token on success. A kMember
// step leaves the element's member list in [list].
[[gnu::always_inline]] inline bool ReadElement(const NumberStep& s,
                                               Context* context, int32_t row,
                                               int32_t k, Number* out,
                                               MemberList** list) {
  Var* array = StepArray(s.operand, context);
  if (!array || array->index != 0 || (row | k) < 0) return false;
  bool found;
  if (s.kind == NumberStep::kElement) {
    const VarData* data = array->data;
    found = data && !IsElementHandle(array) && PlainElementNumber(data, k, out);
  } else if (s.kind == NumberStep::kRowElement) {
    int32_t offset = 0;
    const VarData* line = PresentRow(array, row, &offset);
    found = line && PlainElementNumber(line, WrapAdd(offset, k), out);
  } else {
    VarData* storage;
    *list = PresentElementList(array, k, &storage);
    const Var* member = *list ? PresentMemberIn(s.node, *list) : nullptr;
    found = member && MemberNumber(member, out);
  }
  if (found && s.position) context->currentToken = s.position;
  return found;
}

// The index of a kMemberAt step, a local or an int literal, when it
// holds an int.
[[gnu::always_inline]] inline bool LeafIndexInt(const NumberStep& s,
                                                Context* context,
                                                int32_t* out) {
  const PlanNode* k = s.node->left->right;
  if (k->kind == PlanKind::kNumber) {
    *out = k->number.value.i;
    return true;
  }
  Number n;
  if (!LocalNumber(k, context, &n) || n.type != kTypeInt) return false;
  *out = n.value.i;
  return true;
}

// The number a kMemberAgain step finds in [list], the member list the last
// kMemberAt step found; as ReadElement.
[[gnu::always_inline]] inline bool ReadMemberAgain(const NumberStep& s,
                                                   Context* context,
                                                   MemberList* list,
                                                   Number* out) {
  const Var* member = list ? PresentMemberIn(s.node, list) : nullptr;
  if (!member || !MemberNumber(member, out)) return false;
  if (s.position) context->currentToken = s.position;
  return true;
}

// The steps on ints alone, the common case, with no types to carry.
bool RunIntSteps(const NumberStep* steps, uint32_t count, Context* context,
                 int32_t* out) {
  int32_t held[kMaxHeldNumbers];
  int depth = 0;
  int32_t at = 0;
  MemberList* list = nullptr;
  for (uint32_t i = 0; i < count; i++) {
    const NumberStep& s = steps[i];
    switch (s.kind) {
      case NumberStep::kLoad:
        if (!StepInt(s, context, &at)) return false;
        break;
      case NumberStep::kApply: {
        int32_t b;
        if (!StepInt(s, context, &b) || !IntOperation(s.op, at, b, &at)) {
          return false;
        }
        break;
      }
      case NumberStep::kHold:
        held[depth++] = at;
        break;
      case NumberStep::kApplyHeld:
        if (!IntOperation(s.op, held[--depth], at, &at)) return false;
        break;
      case NumberStep::kNegate:
        at = WrapSub(0, at);
        break;
      case NumberStep::kNot:
        at = at == 0 ? 1 : 0;
        break;
      case NumberStep::kDecide:
        if (s.position) context->currentToken = s.position;
        if (s.orElse == (at != 0)) {
          at = at != 0 ? 1 : 0;
          i = s.jump - 1u;
        }
        break;
      case NumberStep::kTruth:
        if (s.position) context->currentToken = s.position;
        at = at != 0 ? 1 : 0;
        break;
      case NumberStep::kChoose:
        if (s.position) context->currentToken = s.position;
        if (at == 0) i = s.jump - 1u;
        break;
      case NumberStep::kMark:
        if (s.position) context->currentToken = s.position;
        if (s.jump) i = s.jump - 1u;
        break;
      case NumberStep::kElement:
      case NumberStep::kRowElement:
      case NumberStep::kMember: {
        const int32_t row =
            s.kind == NumberStep::kRowElement ? held[--depth] : 0;
        Number e;
        if (!ReadElement(s, context, row, at, &e, &list) ||
            e.type != kTypeInt) {
          return false;
        }
        at = e.value.i;
        break;
      }
      case NumberStep::kMemberAgain: {
        Number e;
        if (!ReadMemberAgain(s, context, list, &e) || e.type != kTypeInt) {
          return false;
        }
        at = e.value.i;
        break;
      }
      case NumberStep::kMemberAt: {
        int32_t k;
        Number e;
        if (!LeafIndexInt(s, context, &k) ||
            !ReadElement(s, context, 0, k, &e, &list) || e.type != kTypeInt) {
          return false;
        }
        at = e.value.i;
        break;
      }
    }
  }
  *out = at;
  return true;
}

// NumberOperation, with two ints and the arithmetic of two floats in line.
[[gnu::always_inline]] inline bool MixedOperation(NumberOp op, const Number& a,
                                                  const Number& b,
                                                  Number* out) {
  if (a.type == kTypeInt && b.type == kTypeInt) {
    int32_t r;
    if (!IntOperation(op, a.value.i, b.value.i, &r)) return false;
    SetIntNumber(out, r);
    return true;
  }
  if (a.type == kTypeFloat && b.type == kTypeFloat) {
    const double x = a.value.f, y = b.value.f;
    switch (op) {
      case NumberOp::kAdd:
        SetFloatNumber(out, x + y);
        return true;
      case NumberOp::kSub:
        SetFloatNumber(out, x - y);
        return true;
      case NumberOp::kMul:
        SetFloatNumber(out, x * y);
        return true;
      default:
        break;
    }
  }
  return NumberOperation(op, a, b, out);
}

// The steps on ints and floats, promoted as the operators promote them.
bool RunMixedSteps(const NumberStep* steps, uint32_t count, Context* context,
                   Number* out) {
  Number held[kMaxHeldNumbers];
  int depth = 0;
  Number at = IntNumber(0);
  MemberList* list = nullptr;
  for (uint32_t i = 0; i < count; i++) {
    const NumberStep& s = steps[i];
    switch (s.kind) {
      case NumberStep::kLoad:
        if (!ReadNumberOperand(s, context, &at)) return false;
        break;
      case NumberStep::kApply: {
        Number b;
        if (!ReadNumberOperand(s, context, &b) ||
            !MixedOperation(s.op, at, b, &at)) {
          return false;
        }
        break;
      }
      case NumberStep::kHold:
        held[depth++] = at;
        break;
      case NumberStep::kApplyHeld:
        if (!MixedOperation(s.op, held[--depth], at, &at)) return false;
        break;
      case NumberStep::kNegate:
        if (at.type == kTypeFloat) {
          at.value.f = -at.value.f;
        } else {
          at.value.i = WrapSub(0, at.value.i);
        }
        break;
      case NumberStep::kNot:
        SetIntNumber(&at, NumberTruth(at) ? 0 : 1);
        break;
      case NumberStep::kDecide: {
        if (s.position) context->currentToken = s.position;
        const bool truth = NumberTruth(at);
        if (s.orElse == truth) {
          SetIntNumber(&at, truth ? 1 : 0);
          i = s.jump - 1u;
        }
        break;
      }
      case NumberStep::kTruth:
        if (s.position) context->currentToken = s.position;
        SetIntNumber(&at, NumberTruth(at) ? 1 : 0);
        break;
      case NumberStep::kChoose:
        if (s.position) context->currentToken = s.position;
        if (!NumberTruth(at)) i = s.jump - 1u;
        break;
      case NumberStep::kMark:
        if (s.position) context->currentToken = s.position;
        if (s.jump) i = s.jump - 1u;
        break;
      case NumberStep::kElement:
      case NumberStep::kRowElement:
      case NumberStep::kMember: {
        // An index that is no int is converted by the general way.
        int32_t row = 0;
        if (s.kind == NumberStep::kRowElement) {
          const Number& i = held[--depth];
          if (i.type != kTypeInt) return false;
          row = i.value.i;
        }
        if (at.type != kTypeInt ||
            !ReadElement(s, context, row, at.value.i, &at, &list)) {
          return false;
        }
        break;
      }
      case NumberStep::kMemberAgain:
        if (!ReadMemberAgain(s, context, list, &at)) return false;
        break;
      case NumberStep::kMemberAt: {
        // An index that is no int is converted by the general way.
        int32_t k;
        if (!LeafIndexInt(s, context, &k) ||
            !ReadElement(s, context, 0, k, &at, &list)) {
          return false;
        }
        break;
      }
    }
  }
  CopyNumber(out, at);
  return true;
}

}  // namespace

bool RunNumberSteps(const NumberStep* steps, uint32_t count, Context* context,
                    Number* out) {
  int32_t i;
  if (RunIntSteps(steps, count, context, &i)) {
    SetIntNumber(out, i);
    return true;
  }
  return RunMixedSteps(steps, count, context, out);
}
