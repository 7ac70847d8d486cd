// Writing function bodies to the tokenized-code stream and reading them
// back.
#include "frontend/code_stream.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/context.h"
#include "base/errors.h"
#include "base/messages.h"
#include "frontend/function_record.h"
#include "frontend/name_resolution.h"
#include "frontend/token.h"
#include "values/environment_object.h"
#include "values/var.h"

namespace {

// Constant kinds besides the type codes 0 to 4.
constexpr int16_t kKindEnvironment = -6;
constexpr int16_t kKindGlobal = -5;
constexpr int16_t kKindString = -4;
constexpr int16_t kKindBytes = -3;

// Lengths and bracket distances are stored as u16.
constexpr size_t kMaxLength = 0xFFFF;
// Slots and the names count are stored as signed 16-bit values.
constexpr int32_t kMaxSigned = 0x7FFF;

// The opening code a closing bracket is linked to; 0 for other codes.
uint16_t OpenerOf(uint16_t code) {
  switch (code) {
    case kTokGroupClose:
      return kTokGroupOpen;
    case kTokIndexClose:
      return kTokIndexOpen;
    case kTokBlockClose:
      return kTokBlockOpen;
    // Only the by-name opener is listed, because calls already looked up are written under that
    // code as well.
    case kTokCallClose:
      return kTokCallOpenName;
    default:
      return 0;
  }
}

// kTokCallOpenFound is left out: WriteBody enters such tokens into its table itself, and they do
// not occur in a stream.
bool IsOpener(uint16_t code) {
  return code == kTokGroupOpen || code == kTokIndexOpen ||
         code == kTokBlockOpen || code == kTokCallOpenName;
}

// Appends to a string in little-endian order whatever the machine: 0x1234 becomes the bytes 34 12.
// StreamReader is its mirror, so a change to one layout needs the same change in the other.
class StreamWriter {
 public:
  explicit StreamWriter(std::string* out) : out_(out) {}
  void U16(uint16_t v) {
    out_->push_back(static_cast<char>(v & 0xFF));
    out_->push_back(static_cast<char>(v >> 8));
  }
  void S16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void Bytes(const void* p, size_t n) {
    out_->append(static_cast<const char*>(p), n);
  }
  void Le(uint64_t v, int n) {
    for (int i = 0; i < n; i++)
      out_->push_back(static_cast<char>(v >> (8 * i)));
  }
  // A u16 length and the bytes; false when too long.
  bool Counted(const void* p, size_t n) {
    if (n > kMaxLength) return false;
    U16(static_cast<uint16_t>(n));
    Bytes(p, n);
    return true;
  }
  // A null text is written as length 0. ReadOperand leaves the token's data unset for an empty
  // name.
  bool Text(const char* s) { return Counted(s, s ? strlen(s) : 0); }

 private:
  std::string* out_;
};

// Searches the environment table first, then the globals and their parent tables, comparing the
// variable itself and not its name. [kind] is set only on a hit; null means no table holds the
// variable.
const char* BoundName(Context* context, const Var* var, int16_t* kind) {
  if (context->environment && context->environment->table) {
    if (const char* name = NameOfVar(context->environment->table, var)) {
      *kind = kKindEnvironment;
      return name;
    }
  }
  for (VarTable* table = context->globals; table; table = table->parent) {
    if (const char* name = NameOfVar(table, var)) {
      *kind = kKindGlobal;
      return name;
    }
  }
  return nullptr;
}

bool WriteConstant(StreamWriter& w, Context* context, Var* var) {
  // A variable bound to a name is written as that name and not as its value, so that the token
  // read back refers to the variable of that name in the reading context.
  if (var->flags & kVarNameCount) {
    int16_t kind = 0;
    const char* name = BoundName(context, var, &kind);
    if (!name) return false;
    w.S16(kind);
    return w.Text(name);
  }
  uint8_t type = var->data ? TypeOf(var) : uint8_t{kTypeUnknown};
  if (type == kTypeUnknown) {
    w.S16(kTypeUnknown);
    // ReadConstant takes kElementSize[kind] bytes for every scalar kind, so the filler here and
    // the widths 1, 4 and 8 below must agree with that table.
    w.Le(0, kElementSize[kTypeUnknown]);
    return true;
  }
  if (EffectiveDims(var) == 0) {
    w.S16(type);
    switch (type) {
      case kTypeByte:
        w.Le(GetByte(var), 1);
        return true;
      case kTypeInt:
        w.Le(static_cast<uint32_t>(GetInt(var)), 4);
        return true;
      case kTypeFloat: {
        double f = GetFloat(var);
        uint64_t bits;
        // Copies the bit pattern, so the number comes back exactly, without a detour through text.
        memcpy(&bits, &f, sizeof bits);
        w.Le(bits, 8);
        return true;
      }
      default:
        return false;  // a structure has no stream form
    }
  }
  if (EffectiveDims(var) != 1 || type != kTypeByte) return false;
  // The constant may point into the middle of its array, and only the part from there on is
  // written. With minIndex 0, index 3 and count 10, offset is 3 and 7 bytes go out. An offset
  // equal to count gives an empty constant.
  int32_t offset = var->index - var->data->minIndex;
  if (offset < 0 || static_cast<uint32_t>(offset) > var->data->count)
    return false;
  size_t count = var->data->count - static_cast<uint32_t>(offset);
  w.S16(var->data->isString ? kKindString : kKindBytes);
  return w.Counted(count ? ElementPtr(var, 0) : nullptr, count);
}

bool WriteBody(StreamWriter& w, FunctionRecord* function, Context* context) {
  // Maps each opening bracket to its position among the written tokens. The closing one stores the
  // distance back: "(" at 4 and ")" at 9 give 5. An opener stores nothing, as its partner's
  // position is not known yet.
  std::unordered_map<const Token*, uint32_t> openers;
  uint32_t index = 0;
  for (Token* t = function->code; t; t = NextToken(t, context), index++) {
    uint16_t code = t->code;
    if (code == kTokCallOpenFound) {
      // A call looked up already goes back to its name.
      w.U16(kTokCallOpenName);
      if (!w.Text(static_cast<FunctionRecord*>(reinterpret_cast<void*>(t->data))
                      ->name))
        return false;
      // This branch leaves the loop body early, so it must record the opener itself; otherwise the
      // call's closing bracket would find no partner and the write would fail.
      openers[t] = index;
      continue;
    }
    w.U16(code);
    if (HasNameData(code)) {
      if (!w.Text(TokenString(t))) return false;
    } else if (code == kTokConstant) {
      if (!WriteConstant(w, context, TokenVar(t))) return false;
    } else if (code == kTokLocal) {
      intptr_t slot = t->data;
      if (slot < -kMaxSigned - 1 || slot > kMaxSigned) return false;
      w.S16(static_cast<int16_t>(slot));
    } else if (OpenerOf(code)) {
      auto partner = t->link ? openers.find(t->link) : openers.end();
      // A closing bracket without a link, or linked to a token not seen before it, cannot be
      // expressed as a distance.
      if (partner == openers.end()) return false;
      uint32_t distance = index - partner->second;
      if (distance > kMaxLength) return false;
      w.U16(static_cast<uint16_t>(distance));
    }
    if (IsOpener(code)) openers[t] = index;
  }
  return true;
}

class StreamReader {
 public:
  explicit StreamReader(CodeReader* r) : r_(r) {}
  bool Has(size_t n) const {
    // Compares the bytes left with [n] and does not add [n] to the position, so no pointer past
    // the buffer is formed.
    return static_cast<size_t>(r_->end - r_->position) >= n;
  }
  bool Le(int n, uint64_t* v) {
    if (!Has(static_cast<size_t>(n))) return false;
    *v = 0;
    for (int i = 0; i < n; i++)
      *v |= static_cast<uint64_t>(r_->position[i]) << (8 * i);
    r_->position += n;
    return true;
  }
  bool U16(uint16_t* v) {
    uint64_t x;
    if (!Le(2, &x)) return false;
    *v = static_cast<uint16_t>(x);
    return true;
  }
  bool S16(int16_t* v) {
    uint16_t x;
    if (!U16(&x)) return false;
    *v = static_cast<int16_t>(x);
    return true;
  }
  // A u16 length and its bytes, left in place.
  bool Counted(const uint8_t** bytes, size_t* n) {
    // [bytes] points into the reader's buffer and holds only as long as that buffer does.
    uint16_t length;
    if (!U16(&length) || !Has(length)) return false;
    *bytes = r_->position;
    *n = length;
    r_->position += length;
    return true;
  }
  bool Text(std::string* s) {
    const uint8_t* bytes;
    size_t n;
    if (!Counted(&bytes, &n)) return false;
    s->assign(reinterpret_cast<const char*>(bytes), n);
    return true;
  }

 private:
  CodeReader* r_;
};

// The environment must already have the variable: a missing one is reported and gives null, which
// fails the read. A missing global is created instead.
Var* NamedVariable(Context* context, int16_t kind, const std::string& name) {
  if (kind == kKindEnvironment) {
    Var* var = FindEnvironmentVariable(context, name.c_str());
    if (!var) ShowFatalError(kMsgResourceStringNotFound);
    return var;
  }
  if (!context->globals) return nullptr;
  if (Var* var = FindVar(context->globals, name.c_str())) return var;
  return CreateVar(context->globals, name.c_str());
}

Var* ReadConstant(StreamReader& r, Context* context) {
  int16_t kind;
  if (!r.S16(&kind)) return nullptr;
  if (kind == kKindEnvironment || kind == kKindGlobal) {
    std::string name;
    if (!r.Text(&name)) return nullptr;
    return NamedVariable(context, kind, name);
  }
  // From here on the constant is a new variable that must be released on failure. The named kinds
  // returned above are shared with their tables and must not be.
  Var* var = NewVar();
  bool ok = false;
  if (kind == kKindString || kind == kKindBytes) {
    const uint8_t* bytes;
    size_t n;
    if ((ok = r.Counted(&bytes, &n))) {
      InitVar(var, kTypeByte, 1);
      if (n > 0) {
        // The result is not used: touching the last element first brings the array to its full
        // size before memcpy fills it from element 0. For n = 5 that is element 4.
        ElementPtr(var, static_cast<int32_t>(n) - 1);
        memcpy(ElementPtr(var, 0), bytes, n);
      }
      if (kind == kKindString) {
        MarkString(var->data);
        var->isLiteral = 1;
      }
    }
  } else if (kind >= kTypeUnknown && kind <= kTypeFloat) {
    // Any kind outside this range leaves ok false, and the new variable is released below.
    uint64_t bits;
    if ((ok = r.Le(kElementSize[kind], &bits))) {
      InitVar(var, static_cast<uint8_t>(kind), 0);
      if (kind == kTypeByte) SetByte(var, static_cast<uint8_t>(bits));
      if (kind == kTypeInt) SetInt(var, static_cast<int32_t>(bits));
      if (kind == kTypeFloat) {
        double f;
        memcpy(&f, &bits, sizeof f);
        SetFloat(var, f);
      }
    }
  }
  if (!ok) {
    ReleaseVar(var);
    return nullptr;
  }
  return var;
}

// Outside the range from kTokName to kTokLocal, a code counts as known when its text differs from
// that of code 0. kTokCallOpenFound is refused there, because its data is a pointer to a function
// record, which a stream cannot carry.
bool IsStreamCode(uint16_t code) {
  if (code >= kTokName && code <= kTokLocal) return true;
  return code != kTokCallOpenFound &&
         strcmp(TokenText(code), TokenText(0)) != 0;
}

// One token's operand into [t]; false on damage. A slot must lie within
// the [namesCount] names the record declares: the run sizes the locals by it.
bool ReadOperand(StreamReader& r, Context* context, Token* t,
                 const std::vector<Token*>& tokens, int16_t namesCount) {
  if (HasNameData(t->code)) {
    std::string name;
    if (!r.Text(&name)) return false;
    if (!name.empty())
      t->data = TokenStringData(NewTokenString(name.data(), name.size()));
    // Gotos and members may lack a name; names, labels (made from names)
    // and calls may not.
    bool needsName = t->code == kTokName || t->code == kTokLabel ||
                     t->code == kTokCallOpenName;
    return t->data || !needsName;
  }
  if (t->code == kTokConstant) {
    Var* var = ReadConstant(r, context);
    t->data = reinterpret_cast<intptr_t>(var);
    return var != nullptr;
  }
  if (t->code == kTokLocal) {
    int16_t slot;
    // With 3 names the slots -3 to 2 pass. The negation is done in int, so even -32768 does not
    // overflow.
    if (!r.S16(&slot) || slot >= namesCount || -slot > namesCount) return false;
    t->data = slot;
    return true;
  }
  if (uint16_t opener = OpenerOf(t->code)) {
    uint16_t distance;
    // [t] is already the last entry of [tokens]. With 10 tokens and distance 5 the partner is
    // tokens[4]. Distance 0 would be [t] itself, and 10 would lie before the first token.
    if (!r.U16(&distance) || distance == 0 || distance >= tokens.size())
      return false;
    Token* partner = tokens[tokens.size() - 1 - distance];
    // The partner must be the matching kind of opener and still unlinked, so that no two closing
    // brackets share one.
    if (partner->code != opener || partner->link) return false;
    partner->link = t;
    t->link = partner;
  }
  return true;
}

// Whether [tokens] have the shape the front end gives source code, which
// the walker and the plan builders take for granted: brackets nest, every
// opening bracket has its partner, and the body's "{" closes at the last
// token.
bool HasSourceShape(const std::vector<Token*>& tokens) {
  std::vector<const Token*> open;
  for (const Token* t : tokens) {
    if (IsOpener(t->code)) {
      open.push_back(t);
    } else if (OpenerOf(t->code)) {
      // A closing bracket must belong to the opener met last. In "( [ ) ]" the ")" links to "("
      // while "[" is on top, so the list is refused.
      if (open.empty() || open.back() != t->link) return false;
      open.pop_back();
    }
  }
  // Reads the first token, so [tokens] must not be empty; the caller checks that beforehand.
  return open.empty() && tokens.front()->link == tokens.back();
}

}  // namespace

bool WriteFunctionCode(FunctionRecord* function, Context* context,
                       std::string* out) {
  // Must come first: the slots and the names count written below are taken from the function after
  // this step.
  if (!ResolveNames(function, context)) return false;
  // The function is built up in a local buffer, so a failure halfway leaves [out] as it was.
  std::string bytes;
  StreamWriter w(&bytes);
  w.U16(kStreamFunctionStart);
  if (!w.Text(function->name)) return false;
  if (function->namesCount > kMaxSigned) return false;
  w.S16(static_cast<int16_t>(function->namesCount));
  if (!WriteBody(w, function, context)) return false;
  w.U16(kStreamFunctionEnd);
  out->append(bytes);
  return true;
}

// Starts at the function's name, so the caller must have consumed kStreamFunctionStart already.
// After a failure the reader's position is not put back.
FunctionRecord* ReadFunctionCode(Context* context, CodeReader* reader) {
  StreamReader r(reader);
  std::string name;
  int16_t namesCount;
  if (!r.Text(&name) || !r.S16(&namesCount) || namesCount < 0) return nullptr;
  std::vector<Token*> tokens;
  bool ok = true;
  while (ok) {
    uint16_t code;
    if (!r.U16(&code)) {
      ok = false;
      break;
    }
    if (code == kStreamFunctionEnd) break;
    if (!IsStreamCode(code) || (tokens.empty() && code != kTokBlockOpen)) {
      ok = false;
      break;
    }
    Token* t = NewToken(tokens.empty() ? nullptr : tokens.back());
    t->code = code;
    // Entered before its operand is read: ReadOperand counts distances from the last entry, and on
    // failure the cleanup starts from the first token of this list.
    tokens.push_back(t);
    ok = ReadOperand(r, context, t, tokens, namesCount);
  }
  if (ok && (tokens.empty() || !HasSourceShape(tokens))) ok = false;
  if (!ok) {
    if (!tokens.empty()) FreeTokenList(tokens.front());
    return nullptr;
  }
  FunctionRecord* function = NewScriptFunction(name.c_str(), tokens.front());
  // The stream already holds slots in place of local names, so the function is marked as done with
  // name resolution.
  function->resolved = true;
  function->namesCount = namesCount;
  // Reached only after all checks, so a damaged body never becomes a function of the context.
  AddFunction(context, function);
  return function;
}
