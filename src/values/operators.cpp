// Operators on values: flag table, operand checks, arithmetic per type,
// pointer arithmetic, comparison, truth values and increments.
#include "values/operators.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

#include "base/errors.h"
#include "base/messages.h"
#include "base/token.h"
#include "platform/platform.h"
#include "values/array_span.h"
#include "values/number.h"
#include "values/structure.h"
#include "values/value_pools.h"
#include "values/var.h"

namespace {

// ORDER TOKEN: flag words indexed by the operator code's high byte (its
// binding level) and low byte.
constexpr int kLevels = 0x0e;
// Entry 0 of a row is unused, so the widest row, the assignments, needs twelve entries: the zero
// one, "=" and ten compound operators.
constexpr int kPerLevel = 0x0c;
// Entries a row leaves out are zero. Code 0x0C03, for example, reads row 0x0C, entry 3, and gets
// 0x301. An operator added here must keep the position that its token code names.
constexpr uint16_t kFlagTable[kLevels][kPerLevel] = {
    /* 0x00 */ {},
    /* 0x01 =  *= /= %= += -= &= ^= |= <<= >>= */
    {0, 0x0F6, 0x004, 0x004, 0x304, 0x014, 0x014, 0x304, 0x304, 0x304, 0x104,
     0x104},
    /* 0x02 ?: */ {},
    /* 0x03 || */ {},
    /* 0x04 && */ {},
    /* 0x05 | */ {0, 0x301},
    /* 0x06 ^ */ {0, 0x301},
    /* 0x07 & */ {0, 0x301},
    /* 0x08 == != */ {0, 0x0F1, 0x0F1},
    /* 0x09 < <= > >= */ {0, 0x031, 0x031, 0x031, 0x031},
    /* 0x0A << >> */ {0, 0x101, 0x101},
    /* 0x0B + - */ {0, 0x031, 0x031},
    /* 0x0C * / % */ {0, 0x001, 0x001, 0x301},
    /* 0x0D ! ~ +x -x ++x --x */
    {0, 0x021, 0x201, 0x001, 0x001, 0x029, 0x029},
};

bool IsPlainInt(const Var* var) {
  return var->data && (var->flags & kVarElement) == 0 && var->data->dims == 0 &&
         var->data->type == kTypeInt;
}

// Null for a float, a byte, an array view or an element outside its buffer. NumberSlot never grows
// an array, so probing an operand here changes nothing and callers can still take the general
// route.
inline int32_t* IntSlot(Var* var) {
  return var->data && var->data->type == kTypeInt
             ? static_cast<int32_t*>(NumberSlot(var))
             : nullptr;
}

// A numeric scalar that is no element: its value lies in its storage.
bool IsPlainNumber(const Var* var) {
  return var->data && (var->flags & kVarElement) == 0 && var->data->dims == 0 &&
         IsNumericType(var->data->type);
}

// left += right (or -=) for plain numbers: the sum in the larger type,
// stored back in left's type, as the temporary and Assign would.
void AddInPlace(Var* left, Var* right, bool subtract) {
  VarData* data = left->data;
  if (data->type == kTypeFloat || right->data->type == kTypeFloat) {
    // Both operands are read before SetScalar writes, so [left] and [right] may be the same
    // variable.
    const double b = GetFloat(right);
    const double sum = subtract ? GetFloat(left) - b : GetFloat(left) + b;
    SetScalar(left, kTypeFloat, &sum);
    return;
  }
  const int32_t b = GetInt(right);
  const int32_t a = GetInt(left);
  const int32_t sum = subtract ? WrapSub(a, b) : WrapAdd(a, b);
  SetScalar(left, kTypeInt, &sum);
}

// Takes 64 bits because the difference of two ints may not fit in 32, as with INT32_MIN - 1.
int Sign(int64_t d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// Makes [result] an owned scalar temporary of [type], reusing its storage
// when nobody else sees it.
void MakeScalar(Var* result, uint8_t type) {
  VarData* data = result->data;
  // Storage is reused only when this handle is its sole holder and it owns neither a buffer nor a
  // member list, which overwriting the value would lose. The old value is erased, so an operand
  // that lives in [result] must be read before the call.
  if (data && data->refcount == 1 && data->dims == 0 &&
      data->type != kTypeStruct) {
    data->type = type;
    data->elemsize = kElementSize[type];
    // Clears all eight bytes, so a narrower type leaves nothing of the former value behind.
    data->value.f = 0;
    result->index = 0;
    result->flags = 0;
    result->isLiteral = 0;
    return;
  }
  InitVar(result, type, 0);
}

void MakeInt(Var* result, int32_t n) {
  MakeScalar(result, kTypeInt);
  result->data->value.i = n;
}

// [result] a whole-number temporary of [type]; a byte keeps the low 8 bits.
void MakeWhole(Var* result, uint8_t type, int32_t n) {
  MakeScalar(result, type);
  // Results wrap at 256 for bytes: 300 is stored as 44 and -1 as 255.
  if (type == kTypeByte) {
    result->data->value.b = static_cast<uint8_t>(n);
  } else {
    result->data->value.i = n;
  }
}

// The operand checks, in order, for the left or the right operand.
bool CheckOperand(Context* context, Var* var, uint16_t flags, bool left) {
  // Picks this side's flag bits once, so that the checks below read the same for both operands.
  const uint16_t mayBeUndefined = left ? kOpLeftMayBeUndefined : 0;
  const uint16_t addressable = left ? kOpLeftAddressable : kOpRightAddressable;
  const uint16_t mayBeArray = left ? kOpLeftMayBeArray : kOpRightMayBeArray;
  const uint16_t mayBeStruct = left ? kOpLeftMayBeStruct : kOpRightMayBeStruct;
  if (!(flags & mayBeUndefined) && !IsDefined(var, context)) return false;
  if ((flags & addressable) && !IsAddressable(var)) {
    RaiseError(context, kMsgNotAnLvalue);
    return false;
  }
  // An operand allowed to be undefined may have no storage, and then there is no type or dimension
  // left to check.
  if (!var->data) return true;
  const int dims = EffectiveDims(var);
  if (dims >= 1 && !(flags & mayBeArray)) {
    RaiseError(context, kMsgInvalidOnArray);
    return false;
  }
  if (dims == 0 && var->data->type == kTypeStruct && !(flags & mayBeStruct)) {
    RaiseError(context, kMsgInvalidOnStructure);
    return false;
  }
  if ((flags & kOpNoFloat) && dims == 0 && var->data->type == kTypeFloat) {
    RaiseError(context, kMsgInvalidOnFloat);
    return false;
  }
  return true;
}

// + and - with an array operand: a view moved by the scalar, or for two
// arrays under - their index difference.
bool PointerArithmetic(Context* context, uint16_t code, Var* left, Var* right,
                       Var* result) {
  const bool leftArray = EffectiveDims(left) >= 1;
  const bool rightArray = EffectiveDims(right) >= 1;
  if (leftArray && rightArray) {
    if (code == kTokAdd) {
      RaiseError(context, kMsgCannotAddArrays);
      return false;
    }
    // Resolve reduces each operand to a storage and an index, so only places in the same storage
    // can be subtracted. Index 7 minus index 3 gives 4.
    ArrayPlace a = Resolve(left);
    ArrayPlace b = Resolve(right);
    if (a.data != b.data) {
      RaiseError(context, kMsgArrayDifferenceAcrossArrays);
      return false;
    }
    MakeInt(result, WrapSub(a.index, b.index));
    return true;
  }
  Var* array = leftArray ? left : right;
  int32_t n = GetInt(leftArray ? right : left);
  // Subtraction is a move by the negated count: a view minus 3 is a view at offset -3.
  if (code == kTokSub) n = WrapSub(0, n);
  // The result needs no check: ElementOf fails only when raising a scalar to an array, which it
  // does for element handles and not for views.
  ElementOf(result, array, false, n);
  return true;
}

bool DivideByZero(Context* context) {
  RaiseError(context, kMsgDivideByZero);
  return false;
}

// + - * / % on two numeric scalars: the result takes the larger type, and
// a float is computed in double ('%' never sees one).
bool Arithmetic(Context* context, uint16_t code, Var* left, Var* right,
                Var* result) {
  // This relies on the type constants being numbered byte, int, float in rising order.
  const uint8_t type = std::max(TypeOf(left), TypeOf(right));
  // Bytes read as 0..255, so int division gives the unsigned result.
  const bool isFloat = type == kTypeFloat;
  const Number a =
      isFloat ? FloatNumber(GetFloat(left)) : IntNumber(GetInt(left));
  const Number b =
      isFloat ? FloatNumber(GetFloat(right)) : IntNumber(GetInt(right));
  Number r;
  // With numeric operands and no float under '%', a zero divisor is the one case NumberOperation
  // refuses, so a failure can be reported as division by zero.
  if (!NumberOperation(code, a, b, &r)) return DivideByZero(context);
  if (isFloat) {
    MakeNumber(result, r);
  } else {
    // Two bytes are computed as ints and cut back afterwards: 200 + 100 gives 300, stored as 44,
    // and 3 - 5 gives -2, stored as 254.
    MakeWhole(result, type, r.value.i);
  }
  return true;
}

// | ^ & << >> on ints: a byte result when both operands are bytes.
bool IntegerOperator(uint16_t code, Var* left, Var* right, Var* result) {
  Number r = IntNumber(0);
  // The return value is ignored because none of these five operators can fail on two ints.
  NumberOperation(code, IntNumber(GetInt(left)), IntNumber(GetInt(right)), &r);
  // Types are read before MakeWhole, which may overwrite them if [result] is also an operand. With
  // two bytes 1 << 8 ends as 0; with an int on either side it is 256.
  const bool bytes = TypeOf(left) == kTypeByte && TypeOf(right) == kTypeByte;
  MakeWhole(result, bytes ? kTypeByte : kTypeInt, r.value.i);
  return true;
}

// ! ~ unary + and unary - on the only operand.
bool UnaryOperator(Context* context, uint16_t code, Var* right, Var* result) {
  // Logical not goes through Boolean, so it also accepts arrays (a null array gives 1) and its
  // result is an int whatever the operand's type.
  if (code == kTokNot) {
    bool truth = false;
    if (!Boolean(right, context, &truth)) return false;
    MakeInt(result, truth ? 0 : 1);
    return true;
  }
  const uint8_t type = TypeOf(right);
  if (type == kTypeFloat) {
    double f = GetFloat(right);
    if (code == kTokBitNot) {
      f = ~GetInt(right);
    } else if (code == kTokUnaryMinus) {
      f = -f;
    }
    MakeScalar(result, kTypeFloat);
    result->data->value.f = f;
    return true;
  }
  int32_t n = GetInt(right);
  if (code == kTokBitNot) {
    n = ~n;
  } else if (code == kTokUnaryMinus) {
    n = WrapSub(0, n);
  }
  // Unary plus arrives here with the value unchanged and yields a temporary copy. A byte stays a
  // byte, so minus 1 becomes 255; negating INT32_MIN wraps to itself.
  MakeWhole(result, type, n);
  return true;
}

// Declared early because Routine and Compound call each other. The recursion stops after one step,
// since PlainOperator never returns an assignment code.
bool Routine(Context* context, uint16_t code, Var* left, Var* right,
             Var* result);

// op= : the plain routine into a temporary, assigned back into [left],
// which keeps its type when it is a number.
bool Compound(Context* context, uint16_t plain, Var* left, Var* right) {
  if (plain == kTokAdd || plain == kTokSub) {
    // The quickest route, which also serves int elements already inside their buffer. Finding the
    // second slot moves no buffer, so the first pointer stays valid until the write.
    int32_t* a = IntSlot(left);
    const int32_t* b = a ? IntSlot(right) : nullptr;
    if (b) {
      *a = plain == kTokAdd ? WrapAdd(*a, *b) : WrapSub(*a, *b);
      return true;
    }
  }
  if ((plain == kTokAdd || plain == kTokSub) && IsPlainNumber(left) &&
      IsPlainNumber(right)) {
    AddInPlace(left, right, plain == kTokSub);
    return true;
  }
  // Everything else, such as moving an array view, products, or elements that are not ints. The
  // temporary is released whether or not the operation and the assignment succeed.
  Var temp{};
  bool ok = Routine(context, plain, left, right, &temp) &&
            Assign(left, context, &temp);
  ClearVar(&temp);
  return ok;
}

// Prefix ++ and --: += 1 or -1 through the operator checks, then a copy
// of the new value.
bool PrefixIncrement(Context* context, uint16_t code, Var* right, Var* result) {
  Var delta{};
  NewIntVar(&delta, code == kTokIncrement ? 1 : -1);
  // The operand stands on the left of +=, so the lvalue and type checks are those of that
  // operator. No result is passed because a compound assignment writes only to its left operand.
  bool ok = ApplyOperator(context, kTokAddAssign, right, &delta, nullptr);
  ClearVar(&delta);
  if (!ok) return false;
  // Emptied first, because Assign into a number would keep that number's old type instead of
  // taking the operand's.
  ClearVar(result);
  return Assign(result, context, right);
}

}  // namespace

// The plain compound operator of an op= code.
uint16_t PlainOperator(uint16_t code) {
  switch (code) {
    case kTokMulAssign:
      return kTokMul;
    case kTokDivAssign:
      return kTokDiv;
    case kTokModAssign:
      return kTokMod;
    case kTokAddAssign:
      return kTokAdd;
    case kTokSubAssign:
      return kTokSub;
    case kTokAndAssign:
      return kTokBitAnd;
    case kTokXorAssign:
      return kTokBitXor;
    case kTokOrAssign:
      return kTokBitOr;
    case kTokShlAssign:
      return kTokShl;
    default:
      // The default stands for >>=, so any code that is not a compound assignment would also come
      // out as a right shift. Callers must pass op= codes only.
      return kTokShr;
  }
}

namespace {

// Dispatches to the routine for each operator. It does not repeat the operand checks, so
// ApplyOperator must have made them, or have proved them needless, before calling.
bool Routine(Context* context, uint16_t code, Var* left, Var* right,
             Var* result) {
  switch (code) {
    case kTokAssign:
      return right->isLiteral ? CopyString(left, context, right)
                              : Assign(left, context, right);
    case kTokMulAssign:
    case kTokDivAssign:
    case kTokModAssign:
    case kTokAddAssign:
    case kTokSubAssign:
    case kTokAndAssign:
    case kTokXorAssign:
    case kTokOrAssign:
    case kTokShlAssign:
    case kTokShrAssign:
      return Compound(context, PlainOperator(code), left, right);
    case kTokAdd:
    case kTokSub:
      // One array operand is enough to make this pointer arithmetic; Arithmetic expects two
      // numeric scalars.
      if (EffectiveDims(left) >= 1 || EffectiveDims(right) >= 1) {
        return PointerArithmetic(context, code, left, right, result);
      }
      return Arithmetic(context, code, left, right, result);
    case kTokMul:
    case kTokDiv:
    case kTokMod:
      return Arithmetic(context, code, left, right, result);
    case kTokBitOr:
    case kTokBitXor:
    case kTokBitAnd:
    case kTokShl:
    case kTokShr:
      return IntegerOperator(code, left, right, result);
    case kTokEq:
    case kTokNe:
    case kTokLt:
    case kTokLe:
    case kTokGt:
    case kTokGe:
      // Compare finishes before MakeInt touches [result], so [result] may share storage with an
      // operand.
      MakeInt(result,
              CompareBy(NumberOpOf(code), Compare(left, right)) ? 1 : 0);
      return true;
    case kTokNot:
    case kTokBitNot:
    case kTokUnaryPlus:
    case kTokUnaryMinus:
      return UnaryOperator(context, code, right, result);
    case kTokIncrement:
    case kTokDecrement:
      return PrefixIncrement(context, code, right, result);
    default:
      RaiseError(context, 0);
      return false;
  }
}

}  // namespace

void MakeNumber(Var* result, const Number& n) {
  MakeScalar(result, n.type);
  if (n.type == kTypeFloat) {
    result->data->value.f = n.value.f;
  } else {
    result->data->value.i = n.value.i;
  }
}

uint16_t OperatorFlags(uint16_t code) {
  const int level = code >> 8;
  const int index = code & 0xff;
  // Codes beyond the table get 0, which permits no undefined, array or structure operand.
  if (level >= kLevels || index >= kPerLevel) return 0;
  return kFlagTable[level][index];
}

bool ApplyOperator(Context* context, uint16_t code, Var* left, Var* right,
                   Var* result) {
  const uint16_t flags = OperatorFlags(code);
  const bool unary = IsUnaryOperator(code);
  // NumberSlot finds ints and floats only, so bytes, arrays, structures and elements outside their
  // buffer leave [b] null and go through the full checks below. Unary operators do too, apart from
  // the minus shortcut.
  const void* a = !unary && left ? NumberSlot(left) : nullptr;
  const void* b = a ? NumberSlot(right) : nullptr;
  const bool ints =
      b && left->data->type == kTypeInt && right->data->type == kTypeInt;
  if (b && (ints || !(flags & kOpNoFloat))) {
    // Two ints, or two numbers where floats are allowed, pass every operand
    // check but the lvalue one.
    if (IsAssignmentOperator(code)) {
      // A left side that is not addressable falls through to CheckOperand, which raises the error.
      if (IsAddressable(left))
        return Routine(context, code, left, right, result);
    } else {
      Number r;
      // False here means a zero divisor or an operator NumberOperation does not know. Nothing has
      // been written yet, so the ordinary route below can repeat the work and raise the proper
      // error.
      if (NumberOperation(code, NumberAt(left->data->type, a),
                          NumberAt(right->data->type, b), &r)) {
        MakeNumber(result, r);
        return true;
      }
    }
  } else if (code == kTokUnaryMinus) {
    if (const int32_t* n = IntSlot(right)) {
      MakeInt(result, WrapSub(0, *n));
      return true;
    }
  }
  if (!unary) {
    if (!left) {
      RaiseError(context, kMsgBinaryNeedsFirstOperand);
      return false;
    }
    if (!CheckOperand(context, left, flags, true)) return false;
  }
  if (!CheckOperand(context, right, flags, false)) return false;
  // A unary operator's [left] is ignored, even if the caller gave one.
  return Routine(context, code, unary ? nullptr : left, right, result);
}

bool IncrementPlainInt(Var* var, int delta, int32_t* before) {
  // False raises no error and leaves both [before] and the variable untouched, so the caller can
  // go on to the general route.
  if (!IsAddressable(var) || !IsPlainInt(var)) return false;
  int32_t& value = var->data->value.i;
  *before = value;
  // Wraps at the ends: INT32_MAX plus 1 becomes INT32_MIN.
  value = WrapAdd(value, delta);
  return true;
}

bool PostIncrement(Context* context, Var* var, int delta, Var* result) {
  int32_t old;
  if (IncrementPlainInt(var, delta, &old)) {
    MakeInt(result, old);
    return true;
  }
  if (!IsAddressable(var)) {
    RaiseError(context, kMsgNotAnLvalue);
    return false;
  }
  if (!IsDefined(var, context)) return false;
  // An addressable plain int was handled above, so only a float or a byte gets here; that is why
  // the branch that is not float works on the byte member.
  if (IsPlainNumber(var)) {
    VarData* data = var->data;
    MakeScalar(result, data->type);
    result->data->value = data->value;
    if (data->type == kTypeFloat) {
      data->value.f += delta;
    } else {
      // A byte wraps within 0..255: 255 plus 1 gives 0, and 0 minus 1 gives 255.
      data->value.b = static_cast<uint8_t>(data->value.b + delta);
    }
    return true;
  }
  // For elements and array views the old value is copied first, then += does the change with its
  // own checks. The copy is released if either step fails.
  Var before{};
  Var step{};
  NewIntVar(&step, delta);
  bool ok = Assign(&before, context, var) &&
            ApplyOperator(context, kTokAddAssign, var, &step, nullptr);
  ClearVar(&step);
  if (!ok) {
    ClearVar(&before);
    return false;
  }
  // [before] hands its storage over to [result] and so must not be cleared afterwards. What
  // [result] held is released first.
  ClearVar(result);
  *result = before;
  return true;
}

namespace {

// Bytes from a view to its zero byte (or the buffer's end), as strcmp.
int CompareText(const ArrayPlace& a, const ArrayPlace& b) {
  auto span = [](const ArrayPlace& p, const uint8_t** bytes) -> int64_t {
    // Outside the buffer the length is 0 and the pointer stays null; the loop below never reads
    // through it.
    if (!ContainsIndex(p.data, p.index)) return 0;
    *bytes = static_cast<const uint8_t*>(ElementAddress(p.data, p.index));
    // Bytes left from the index to the buffer's end: minIndex 0, count 6 and index 2 give 4. The
    // sum is done in 64 bits so that it cannot overflow.
    return static_cast<int64_t>(p.data->minIndex) + p.data->count - p.index;
  };
  const uint8_t* pa = nullptr;
  const uint8_t* pb = nullptr;
  const int64_t na = span(a, &pa);
  const int64_t nb = span(b, &pb);
  for (int64_t i = 0;; ++i) {
    // Positions past the end read as zero, so a text without a terminator still ends, and the loop
    // stops at the latest when both texts have run out. Bytes are unsigned, so those above 127
    // sort after ASCII.
    const int ca = i < na ? pa[i] : 0;
    const int cb = i < nb ? pb[i] : 0;
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
}

int CompareStructures(Var* a, Var* b) {
  MemberList* la = MemberListOf(a);
  MemberList* lb = MemberListOf(b);
  // A structure compared with itself is equal without a walk.
  if (la == lb) return 0;
  // Nested deeper than the stack allows: taken as different rather than
  // running the stack out.
  if (platform::StackRemaining() < values::kNestingReserveBytes) return 1;
  const uint32_t ca = DefinedMemberCount(la);
  const uint32_t cb = DefinedMemberCount(lb);
  if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
  // Only the first structure is walked: with equal counts of defined members, one missing from the
  // second is enough to show a difference. Members are matched by name, so their order does not
  // matter.
  for (MemberEntry* entry = la->first; entry; entry = entry->next) {
    if (!IsDefinedQuiet(&entry->var)) continue;
    Var* other =
        FindMemberN(lb, entry->name, entry->nameLength, false, kTypeUnknown, 0);
    // 1 here means "different", not "greater": swapping the operands can give 1 again.
    if (!other) return 1;
    const int c = Compare(&entry->var, other);
    if (c != 0) return c;
  }
  return 0;
}

bool IsZeroScalar(Var* var) { return IsNumericScalar(var) && GetInt(var) == 0; }

}  // namespace

// Scalars compare by value, arrays of equal dimensions by place or, for string literals, by text,
// and a zero against an array asks whether the array is null. The sign carries the answer; the
// size of the result means nothing.
int Compare(Var* a, Var* b) {
  const int ea = EffectiveDims(a);
  const int eb = EffectiveDims(b);
  if (ea == 0 && eb == 0) {
    const uint8_t ta = TypeOf(a);
    const uint8_t tb = TypeOf(b);
    if (IsNumericType(ta) && IsNumericType(tb)) {
      if (ta == kTypeFloat || tb == kTypeFloat) {
        const double x = GetFloat(a);
        const double y = GetFloat(b);
        // With a NaN on either side both tests fail and the result is 0, equal, which matches
        // NumberOperation.
        return x < y ? -1 : (x > y ? 1 : 0);
      }
      return Sign(static_cast<int64_t>(GetInt(a)) - GetInt(b));
    }
    // Unlike types that are not both numeric have no order, so they are simply unequal.
    if (ta != tb) return 1;
    if (ta == kTypeUnknown) return 0;
    return CompareStructures(a, b);
  }
  if (ea == eb) {
    const ArrayPlace pa = Resolve(a);
    const ArrayPlace pb = Resolve(b);
    // Text is compared only when one side is a literal; two string variables are compared by where
    // they point, so equal contents in separate arrays are not equal.
    if ((a->isLiteral || b->isLiteral) && pa.data->isString &&
        pb.data->isString) {
      return CompareText(pa, pb);
    }
    if (pa.data == pb.data) {
      const int64_t d = static_cast<int64_t>(pa.index) - pb.index;
      // The difference of two indices can exceed an int, so it is clamped before narrowing, which
      // keeps its sign.
      return static_cast<int>(std::clamp<int64_t>(d, -INT_MAX, INT_MAX));
    }
    // std::less gives a consistent order even for unrelated pointers, which the built-in < does
    // not promise.
    return std::less<const VarData*>()(pa.data, pb.data) ? -1 : 1;
  }
  // A null array equals 0, and any other array ranks above it.
  if (ea == 0 && IsZeroScalar(a)) return IsNull(b) ? 0 : -1;
  if (eb == 0 && IsZeroScalar(b)) return IsNull(a) ? 0 : 1;
  // Dimensions differ at this point, so this is never 0, and the operand with more dimensions is
  // the greater.
  return ea - eb;
}

bool Boolean(Var* var, Context* context, bool* out) {
  // An int found in its slot needs no IsDefined call, which makes this the short way for ordinary
  // conditions.
  if (const int32_t* n = IntSlot(var)) {
    *out = *n != 0;
    return true;
  }
  if (!IsDefined(var, context)) return false;
  // An array is true when it has a buffer, whatever its elements hold.
  if (EffectiveDims(var) >= 1) {
    *out = !IsNull(var);
    return true;
  }
  switch (TypeOf(var)) {
    case kTypeStruct:
      RaiseError(context, kMsgBooleanOfStructure);
      return false;
    case kTypeFloat:
      *out = GetFloat(var) != 0.0;
      return true;
    default:
      *out = GetInt(var) != 0;
      return true;
  }
}

bool IsNull(Var* var) {
  // A variable without storage is undefined rather than null.
  if (!var->data) return false;
  if (EffectiveDims(var) == 0) return IsZeroScalar(var);
  // Resolve may extend an array that has a buffer but leaves a null one null, so asking does not
  // change the answer.
  return Resolve(var).data->value.buffer == nullptr;
}
