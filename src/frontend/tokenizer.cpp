// The tokenizer's main loop: lines and markers, comments, operators,
// numbers, quoted constants, words and #define substitution.
#include "frontend/tokenizer.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/char_class.h"
#include "base/context.h"
#include "base/errors.h"
#include "base/messages.h"
#include "frontend/define_table.h"
#include "frontend/preprocessor.h"
#include "frontend/program_structure.h"
#include "frontend/source_reader.h"
#include "frontend/token.h"
#include "values/var.h"

namespace {

struct Keyword {
  const char* word;  // lower case
  uint16_t code;
};

constexpr Keyword kKeywords[] = {
    {"if", kTokIf},           {"else", kTokElse},
    {"switch", kTokSwitch},   {"case", kTokCase},
    {"default", kTokDefault}, {"while", kTokWhile},
    {"do", kTokDo},           {"for", kTokFor},
    {"break", kTokBreak},     {"continue", kTokContinue},
    {"goto", kTokGoto},       {"return", kTokReturn},
};

// The length of "continue". KeywordCode turns longer words away before comparing, so a longer
// keyword in the table needs a larger value here.
constexpr size_t kLongestKeyword = 8;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// [word] has no terminating zero at [length], so equal length is proved by the keyword's own zero.
// The word "de" matches the first two letters of "default" but fails on the "f" at index 2.
bool SameWord(const char* keyword, const char* word, size_t length) {
  for (size_t i = 0; i < length; i++) {
    if (keyword[i] != FoldLetter(word[i])) return false;
  }
  return keyword[length] == '\0';
}

uint16_t KeywordCode(const char* word, size_t length) {
  // 0 stands for no keyword, which works because no token code is 0.
  if (length < 2 || length > kLongestKeyword) return 0;
  for (const Keyword& k : kKeywords)
    if (SameWord(k.word, word, length)) return k.code;
  return 0;
}

// Unlike PrevToken, this leaves the context's current token alone. Null when only markers, or
// nothing, come before [t].
Token* PrevReal(Token* t) {
  for (t = t->prev; t && IsMarker(t); t = t->prev) {
  }
  return t;
}

// Codes after which "+" and "-" are binary.
bool EndsOperand(uint16_t code) {
  switch (code) {
    case kTokName:
    case kTokConstant:
    case kTokLocal:
    case kTokGroupClose:
    case kTokIndexClose:
    case kTokCallClose:
    case kTokMember:
      return true;
    default:
      return false;
  }
}

bool SameFileName(const char* a, const char* b) {
  // Code given as text has no name: two null names count as the same source, a null and a real
  // name do not.
  if (!a || !b) return a == b;
  return strcmp(a, b) == 0;
}

// Number of bytes a byte value contributes to a joined constant.
size_t ByteCount(Var* value) {
  if (!IsDefinedQuiet(value) || TypeOf(value) != kTypeByte) return 0;
  if (EffectiveDims(value) == 0) return 1;
  // A value may point into the middle of its array; only the bytes from there on count. With
  // minIndex 0, count 5 and index 2 that is 3 bytes.
  int32_t offset = value->index - value->data->minIndex;
  if (offset < 0 || static_cast<uint32_t>(offset) >= value->data->count)
    return 0;
  return value->data->count - static_cast<uint32_t>(offset);
}

// Appends the bytes of [added] to the byte constant [value]: over its
// terminating zero when it is a string; the string flag carries over.
void JoinConstant(Var* value, Var* added) {
  // A scalar becomes an array of one element with the same byte, so that there is an array to
  // append to.
  if (EffectiveDims(value) == 0) {
    uint8_t first = GetByte(value);
    InitVar(value, kTypeByte, 1);
    SetByteElement(value, 0, first);
  }
  size_t at = ByteCount(value);
  bool wasString = value->data->isString != 0;
  // For "ab" followed by "cd", the first has 3 bytes with its zero, so writing starts at 2 and the
  // joined string has 5 bytes with a single zero at the end.
  if (wasString && at > 0) at--;
  size_t n = ByteCount(added);
  if (n > 0) {
    uint8_t scalar = 0;
    const uint8_t* bytes = &scalar;
    if (EffectiveDims(added) == 0)
      scalar = GetByte(added);
    else
      bytes = static_cast<const uint8_t*>(ElementPtr(added, 0));
    int32_t first = static_cast<int32_t>(at);
    ElementPtr(value, first + static_cast<int32_t>(n) - 1);  // grow once
    memmove(ElementPtr(value, first), bytes, n);
  }
  bool addedString = IsDefinedQuiet(added) && added->data->isString;
  if (addedString) value->isLiteral = 1;
  if (addedString || wasString) MarkString(value->data);
}

class Tokenizer {
 public:
  explicit Tokenizer(Context* context) : context_(context) {}
  bool Run(std::string* script, bool isFile);

 private:
  void Loop();
  bool NextLine();
  void Emit(uint16_t code, intptr_t data = 0);
  void AppendPosition();
  void AppendLineMarker();
  void Operator(char c);
  void OpenParen();
  void CloseBrace();
  void Number();
  void Quoted();
  void Word();
  void Substitute(const char* name, size_t length, const char* text);
  void AddConstant(Var* value);
  void Directive();
  void Fail() { ok_ = false; }

  Context* context_;
  SourceReader* reader_ = nullptr;
  char* pos_ = nullptr;
  Token* tail_ = nullptr;  // the placeholder at the end of the list
  int commentDepth_ = 0;
  // The texts of the definitions being substituted, innermost last, and
  // the same as a set to tell a cycle at once.
  std::vector<const char*> substituting_;
  std::unordered_set<const char*> substitutingSet_;
  // Grows over the whole run and does not drop when a substitution ends.
  size_t substitutedText_ = 0;
  // Also handed out by address in Run, so it can turn false outside this class's own methods. Loop
  // stops on it.
  bool ok_ = true;
  ProgramStructure structure_{};
};

bool Tokenizer::Run(std::string* script, bool isFile) {
  if (isFile) {
    reader_ = OpenSourceFile(context_, nullptr, *script, &ok_);
    if (!reader_) return false;
    if (reader_->fileName) *script = reader_->fileName;
  } else {
    reader_ = NewTextReader(script->data(), script->size(), nullptr);
  }
  pos_ = reader_->current;
  Token* start = NewToken(nullptr);
  start->code = kTokBlockOpen;
  tail_ = NewToken(start);
  BeginProgramStructure(&structure_, context_, start, &ok_);
  AppendPosition();
  Loop();
  if (commentDepth_ > 0) {
    RaiseError(context_, kMsgEndCommentNeverFound);
    Fail();
  }
  FinishProgramStructure(&structure_, tail_);
  tail_ = nullptr;
  while (reader_) {
    SourceReader* parent = reader_->parent;
    CloseSourceReader(reader_);
    reader_ = parent;
  }
  context_->readingFile = nullptr;
  context_->readingLine = 0;
  return ok_;
}

void Tokenizer::Loop() {
  while (ok_) {
    char c = *pos_;
    if (c == '\0') {
      if (!NextLine()) return;
      continue;
    }
    if (commentDepth_ > 0) {
      if (c == '*' && pos_[1] == '/') {
        commentDepth_--;
        pos_ += 2;
      } else if (c == '/' && pos_[1] == '*') {
        commentDepth_++;
        pos_ += 2;
      } else {
        pos_++;
      }
      continue;
    }
    switch (ClassOf(c)) {
      case kCharSpace:
        pos_++;
        break;
      case kCharOperator:
        Operator(c);
        break;
      default:
        if (IsDigit(c))
          Number();
        else
          Word();
        break;
    }
  }
}

// At the end of a line: the next line, or the interrupted reader again.
// False when the main source is exhausted.
bool Tokenizer::NextLine() {
  if (ReadNextLine(reader_)) {
    pos_ = reader_->current;
    AppendLineMarker();
    return true;
  }
  if (reader_->nulLine != 0) {
    AppendLineMarker();
    RaiseError(context_, kMsgNulInSource);
    Fail();
    return false;
  }
  SourceReader* parent = reader_->parent;
  if (!parent) return false;
  bool fileEnded = !SameFileName(parent->fileName, reader_->fileName);
  if (reader_->isSubstitution) {
    substitutingSet_.erase(substituting_.back());
    substituting_.pop_back();
  }
  CloseSourceReader(reader_);
  reader_ = parent;
  pos_ = parent->current;
  if (fileEnded) {
    // The line marker makes the rest of the including line tell its own
    // line, not the included file's last one.
    AppendPosition();
    if (commentDepth_ > 0) {
      RaiseError(context_, kMsgEndCommentNeverFound);
      Fail();
    }
  }
  return true;
}

// Ownership of a name string or constant in [data] passes to the token, and FreeToken releases it.
void Tokenizer::Emit(uint16_t code, intptr_t data) {
  tail_->code = code;
  tail_->data = data;
  tail_ = NewToken(tail_);
}

// A FILE and a LINE marker for the reader now current. Markers left
// behind with no token after them say nothing any more and go, so that
// stepping back over them stays cheap however many definitions and
// includes produced no global code.
void Tokenizer::AppendPosition() {
  while (tail_->prev && IsMarker(tail_->prev)) FreeToken(tail_->prev);
  MakeFileMarker(tail_, reader_->fileName, context_);
  tail_ = NewToken(tail_);
  AppendLineMarker();
}

void Tokenizer::AppendLineMarker() {
  if (tail_->prev && tail_->prev->code == kTokLine) {
    // The line before produced no tokens: its marker is reused.
    MakeLineMarker(tail_->prev, reader_->lineNumber, context_);
    return;
  }
  MakeLineMarker(tail_, reader_->lineNumber, context_);
  tail_ = NewToken(tail_);
}

void Tokenizer::Operator(char c) {
  uint16_t code = 0;
  uint16_t compound = 0;  // the code when "=" follows
  if (pos_[1] == c && strchr("+-<>&|=/", c)) {
    pos_ += 2;
    switch (c) {
      case '+':
        code = kTokIncrement;
        break;
      case '-':
        code = kTokDecrement;
        break;
      case '<':
        code = kTokShl;
        compound = kTokShlAssign;
        break;
      case '>':
        code = kTokShr;
        compound = kTokShrAssign;
        break;
      case '&':
        code = kTokLogAnd;
        break;
      case '|':
        code = kTokLogOr;
        break;
      case '=':
        code = kTokEq;
        break;
      default:  // "//" ends the line
        pos_ += strlen(pos_);
        return;
    }
  } else {
    pos_++;
    switch (c) {
      case '/':
        if (*pos_ == '*') {
          commentDepth_ = 1;
          pos_++;
          return;
        }
        code = kTokDiv;
        compound = kTokDivAssign;
        break;
      case '*':
        code = kTokMul;
        compound = kTokMulAssign;
        if (*pos_ == '/') {
          RaiseError(context_, kMsgEndCommentWithoutBegin);
          Fail();
        }
        break;
      case '+':
      case '-': {
        Token* before = PrevReal(tail_);
        bool binary = before && EndsOperand(before->code);
        if (c == '+') {
          code = binary ? kTokAdd : kTokUnaryPlus;
          compound = binary ? kTokAddAssign : 0;
        } else {
          code = binary ? kTokSub : kTokUnaryMinus;
          compound = binary ? kTokSubAssign : 0;
        }
        break;
      }
      case '(':
        OpenParen();
        return;
      case ',':
        code = kTokComma;
        break;
      case '.':
        if (IsDigit(*pos_)) {
          pos_--;
          Number();
          return;
        }
        code = kTokMember;
        break;
      case '[':
        code = kTokIndexOpen;
        structure_.current->brackets++;
        break;
      case '?':
        code = kTokQuestion;
        structure_.current->conditionals++;
        break;
      case ';':
        code = kTokSemicolon;
        break;
      case '<':
        code = kTokLt;
        compound = kTokLe;
        break;
      case '>':
        code = kTokGt;
        compound = kTokGe;
        break;
      case '=':
        code = kTokAssign;
        break;
      case '!':
        code = kTokNot;
        compound = kTokNe;
        break;
      case '~':
        code = kTokBitNot;
        break;
      case '%':
        code = kTokMod;
        compound = kTokModAssign;
        break;
      case '^':
        code = kTokBitXor;
        compound = kTokXorAssign;
        break;
      case '&':
        code = kTokBitAnd;
        compound = kTokAndAssign;
        break;
      case '|':
        code = kTokBitOr;
        compound = kTokOrAssign;
        break;
      case '{':
        code = OpenBlock(&structure_, tail_, reader_);
        break;
      case '}':
        CloseBrace();
        return;
      case ')':
        code = CloseParen(&structure_, tail_);
        break;
      case ']':
        code = CloseIndex(&structure_, tail_);
        break;
      case ':':
        code = HandleColon(&structure_, tail_);
        if (code == 0) return;  // a label
        break;
      case '#':
        pos_--;
        Directive();
        return;
      default:  // the quotes
        pos_--;
        Quoted();
        return;
    }
  }
  if (compound && *pos_ == '=') {
    code = compound;
    pos_++;
  }
  Emit(code);
}

// "(" after a name makes that name the call; otherwise a grouping.
void Tokenizer::OpenParen() {
  Token* before = PrevReal(tail_);
  if (before && before->code == kTokName) {
    // The name token itself opens the call: it keeps its string as data and no "(" token follows.
    // PrevReal skips markers, so the "(" may stand on a later line.
    before->code = kTokCallOpenName;
    structure_.current->callParens++;
    return;
  }
  structure_.current->groupParens++;
  Emit(kTokGroupOpen);
}

void Tokenizer::CloseBrace() {
  Token* continueAfter = nullptr;
  // Filled in directly instead of through Emit, because the next placeholder belongs after
  // [continueAfter] when the brace ends a function.
  tail_->code = CloseBlock(&structure_, tail_, &continueAfter);
  if (!continueAfter) {
    tail_ = NewToken(tail_);
    return;
  }
  // The function is complete; the global code goes on where it was cut.
  tail_ = NewToken(continueAfter);
  AppendPosition();
}

void Tokenizer::Number() {
  Var* value = NewVar();
  const char* end = nullptr;
  // When nothing can be parsed, the constant stays undefined and one character is skipped, so Loop
  // still moves forward.
  if (!ParseLiteral(value, context_, pos_, false, &end) || !end ||
      end <= pos_) {
    InitVar(value, kTypeUnknown, 0);
    end = pos_ + 1;
  }
  pos_ = const_cast<char*>(end);
  Emit(kTokConstant, reinterpret_cast<intptr_t>(value));
}

void Tokenizer::Quoted() {
  char quote = *pos_;
  char* p = pos_ + 1;
  while (*p && *p != quote) {
    if (*p == '\\' && quote != '`' && *++p == '\0') break;
    p++;
  }
  if (*p != quote) {
    RaiseError(context_, kMsgUnterminatedString, quote, pos_);
    Fail();
    pos_ += strlen(pos_);
    return;
  }
  size_t length = static_cast<size_t>(p + 1 - pos_);
  Var* value = NewVar();
  if (!ParseLiteralN(value, context_, pos_, length, false, nullptr))
    InitVar(value, kTypeUnknown, 0);
  else if (quote != '\'')
    value->isLiteral = 1;
  pos_ = p + 1;
  AddConstant(value);
}

// Joins a quoted constant to a byte constant right before it, even across lines, as PrevReal skips
// the markers. Numbers go straight to Emit and are not joined to what precedes them.
void Tokenizer::AddConstant(Var* value) {
  Token* before = PrevReal(tail_);
  if (before && before->code == kTokConstant) {
    Var* old = TokenVar(before);
    if (IsDefinedQuiet(old) && TypeOf(old) == kTypeByte) {
      JoinConstant(old, value);
      // The bytes were copied into the earlier constant, so this one is no longer needed.
      ReleaseVar(value);
      return;
    }
  }
  Emit(kTokConstant, reinterpret_cast<intptr_t>(value));
}

void Tokenizer::Word() {
  char* start = pos_;
  while (ClassOf(*pos_) == kCharWord) pos_++;
  size_t length = static_cast<size_t>(pos_ - start);
  if (uint16_t keyword = KeywordCode(start, length)) {
    Emit(keyword);
    return;
  }
  if (const char* text = LookupDefineN(context_->defines, start, length)) {
    Substitute(start, length, text);
    return;
  }
  char* name = NewTokenString(start, length);
  Token* before = PrevReal(tail_);
  if (before && !before->data &&
      (before->code == kTokGoto || before->code == kTokMember)) {
    before->data = TokenStringData(name);
    return;
  }
  Emit(kTokName, TokenStringData(name));
}

void Tokenizer::Substitute(const char* name, size_t nameLength,
                           const char* text) {
  if (substitutingSet_.count(text)) {
    RaiseError(context_, kMsgDefineCycle,
               std::string(name, nameLength).c_str());
    Fail();
    return;
  }
  if (substituting_.size() >= static_cast<size_t>(kMaxSubstitutionDepth)) {
    RaiseError(context_, kMsgDefineTooDeep, kMaxSubstitutionDepth);
    Fail();
    return;
  }
  size_t length = strlen(text);
  substitutedText_ += length;
  if (substitutedText_ > kMaxSubstitutedText) {
    RaiseError(context_, kMsgOutOfMemory);
    Fail();
    return;
  }
  reader_->current = pos_;
  SourceReader* reader = NewTextReader(text, length, reader_);
  reader->isSubstitution = true;
  reader_ = reader;
  pos_ = reader->current;
  substituting_.push_back(text);
  substitutingSet_.insert(text);
}

void Tokenizer::Directive() {
  reader_->current = pos_;
  SourceReader* before = reader_;
  // Gets the address of reader_, as the handler may put another reader on top; the position is
  // then taken from whichever is current.
  if (!HandleDirective(&reader_, context_)) Fail();
  pos_ = reader_->current;
  if (reader_ != before) {
    AppendPosition();
  }
}

}  // namespace

bool Tokenize(Context* context, std::string* script, bool isFile) {
  Token* saved = context->currentToken;
  // Messages raised while reading take their position from the reading
  // state alone; code given as text has none.
  context->currentToken = nullptr;
  Tokenizer tokenizer(context);
  bool ok = tokenizer.Run(script, isFile);
  // Restored after a failed run as well.
  context->currentToken = saved;
  return ok;
}

bool LoadSource(Context* child, const char* textOrFile, bool isFile,
                std::string* openedPath) {
  // A copy, because Tokenize overwrites it with the full name of the file.
  std::string script = textOrFile;
  bool ok = Tokenize(child, &script, isFile);
  // Set even when tokenizing failed; if the file could not be opened, it is the name as given.
  if (isFile && openedPath) *openedPath = script;
  return ok;
}
