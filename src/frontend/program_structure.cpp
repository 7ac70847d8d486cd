// Bracket links, the kinds of ":", function definitions and the balance
// checks made while code is tokenized.
#include "frontend/program_structure.h"

#include <cstring>

#include "base/context.h"
#include "base/errors.h"
#include "base/messages.h"
#include "frontend/function_record.h"
#include "frontend/source_reader.h"
#include "frontend/token.h"

namespace {

// The tokenizer positions its messages by its reading state, so these walks
// leave the context's current token alone.
Token* Before(Token* t) {
  for (t = t->prev; t && IsMarker(t); t = t->prev) {
  }
  return t;
}

Token* After(Token* t) {
  for (t = t->next; t && IsMarker(t); t = t->next) {
  }
  return t;
}

// A closer without a link, such as one left by a failed match, is no jump point; walks step over
// it like an ordinary token.
bool IsLinkedCloser(const Token* t) {
  if (!t->link) return false;
  switch (t->code) {
    case kTokGroupClose:
    case kTokIndexClose:
    case kTokBlockClose:
    case kTokCallClose:
    case kTokCondColon:
      return true;
    default:
      return false;
  }
}

// Walks back from [from], jumping from every linked closing bracket or
// conditional ":" to its partner, to the first token [match] accepts.
// Null when [stop] accepts a token first or the scope's [start] is passed.
template <typename Match, typename Stop>
Token* WalkBack(Token* from, Token* start, Match match, Stop stop) {
  // Jumping over linked pairs keeps the search at the nesting level of [from]. The match is tested
  // before the start check, so the scope's own "{" can be found, but a function's walk never runs
  // on into its parameter list.
  for (Token* t = Before(from); t; t = Before(t)) {
    if (IsLinkedCloser(t)) {
      t = t->link;
      continue;
    }
    if (match(t)) return t;
    if (t == start || stop(t)) return nullptr;
  }
  return nullptr;
}

constexpr auto kNeverStop = [](const Token*) { return false; };

// The link also serves as the "closed" mark: the matchers below accept only openers without one,
// so each opener is paired once.
void Link(Token* open, Token* close) {
  open->link = close;
  close->link = open;
}

void Fail(FunctionScope* scope) { *scope->okFlag = false; }

bool HasLowerCaseLetter(const char* s) {
  for (; *s; s++)
    if (*s >= 'a' && *s <= 'z') return true;
  return false;
}

bool IsParameterName(const Token* t) {
  return t->code == kTokName && t->data && HasLowerCaseLetter(TokenString(t));
}

// A name with a lower-case letter, then ")" or an argument comma (removed)
// and the next parameter.
void CheckParameters(FunctionScope* scope, Token* open, Token* close) {
  // CloseParen has already turned the commas of this list into argument commas. For "f(a, 5)" the
  // name a passes, its comma is removed, and 5 is reported as position 2. In "f(a b)" the missing
  // comma is reported under the position of b, also 2.
  Token* t = After(open);
  if (t == close) return;
  for (int position = 1;; position++) {
    if (!IsParameterName(t)) {
      RaiseError(scope->context, kMsgInvalidParameterDeclaration, position,
                 scope->name);
      Fail(scope);
      return;
    }
    t = After(t);
    if (t == close) return;
    if (t->code != kTokArgComma) {
      RaiseError(scope->context, kMsgInvalidParameterDeclaration, position + 1,
                 scope->name);
      Fail(scope);
      return;
    }
    // The successor must be fetched first, since FreeToken unlinks and deletes t.
    Token* next = After(t);
    FreeToken(t);
    t = next;
  }
}

void InsertHeadMarkers(Token* head, const SourceReader* reader,
                       Context* context) {
  // The FILE marker becomes the new head, and NewToken then puts the LINE marker between it and
  // the old head. The list thus reads FILE, LINE, call, and carries its own source position after
  // being cut out.
  Token* file = new Token{kTokPlaceholder, 0, nullptr, head, nullptr};
  head->prev = file;
  MakeFileMarker(file, reader->fileName, context);
  Token* line = NewToken(file);
  MakeLineMarker(line, reader->lineNumber, context);
}

}  // namespace

FunctionScope* OpenFunctionScope(Context* context, Token* start, bool isGlobal,
                                 const SourceReader* reader, bool* okFlag,
                                 Token** before) {
  FunctionScope* scope = new FunctionScope{};
  scope->okFlag = okFlag;
  scope->start = start;
  scope->context = context;
  if (isGlobal) {
    scope->name = NewTokenString(kGlobalCodeName, strlen(kGlobalCodeName));
    return scope;
  }
  // OpenBlock has checked that this is a linked call ")" with a token before the call, so neither
  // close->link nor open->prev is null here.
  Token* close = Before(start);
  Token* open = close->link;
  const char* name = open->data ? TokenString(open) : "";
  scope->name = NewTokenString(name, strlen(name));
  *before = open->prev;
  // Both directions are cut. The global list now ends at *before, while the new list runs from the
  // call's opening token to the body's "{", where the tokenizer goes on adding tokens.
  open->prev->next = nullptr;
  open->prev = nullptr;
  if (reader && reader->fileName) InsertHeadMarkers(open, reader, context);
  // The name must be set by now because the messages use it, and the cut comes first so that
  // removed commas belong to the new list.
  CheckParameters(scope, open, close);
  return scope;
}

void CloseFunctionScope(FunctionScope* scope) {
  struct Counter {
    int32_t value;
    int kind;
    char opening, expected;
  } counters[] = {
      {scope->braces, kMsgKindBlock, '{', '}'},
      {scope->callParens, kMsgKindCall, '(', ')'},
      {scope->groupParens, kMsgKindGrouping, '(', ')'},
      {scope->brackets, kMsgKindArray, '[', ']'},
      {scope->conditionals, kMsgKindConditional, '?', ':'},
  };
  // Only the first counter that is not zero is reported, in the order of the table, so a scope
  // gives at most one message here.
  for (const Counter& c : counters) {
    if (c.value == 0) continue;
    RaiseError(scope->context, kMsgUnmatchedBracket, MessageText(c.kind),
               c.opening, scope->name, c.expected);
    Fail(scope);
    break;
  }
  // The record is made even when a check failed; the cleared flag is what tells the caller about
  // the error.
  AddFunction(scope->context, NewScriptFunction(scope->name, scope->start),
              scope->additions);
  delete[] scope->name;
  delete scope;
}

void BeginProgramStructure(ProgramStructure* structure, Context* context,
                           Token* globalStart, bool* okFlag) {
  // A global scope returns before the reader and [before] are used, so null will do for both.
  FunctionScope* global =
      OpenFunctionScope(context, globalStart, true, nullptr, okFlag, nullptr);
  // This stands for the implicit "{". OpenBlock takes a count of 1 to mean the top level, and
  // FinishProgramStructure brings it down to 0.
  global->braces = 1;
  structure->global = global;
  structure->function = nullptr;
  structure->current = global;
  structure->resumeAfter = nullptr;
  structure->additions.listWasEmpty = context->functions == nullptr;
  structure->additions.hashes.clear();
  // The scopes point into the structure, so it must stay at the same address until the run is
  // finished.
  global->additions = &structure->additions;
}

uint16_t OpenBlock(ProgramStructure* structure, Token* t,
                   const SourceReader* reader) {
  FunctionScope* global = structure->global;
  // A definition can begin only at the top level of the global code. Inside a function or an open
  // global block, "f(a) {" opens an ordinary block.
  if (structure->current == global && global->braces == 1) {
    Token* close = Before(t);
    if (close && close->code == kTokCallClose && close->link) {
      Token* beforeCall = Before(close->link);
      // The call must also follow a token that may end a statement; a call in the middle of an
      // expression defines nothing.
      if (beforeCall && IsEndingToken(beforeCall->code)) {
        structure->function =
            OpenFunctionScope(global->context, t, false, reader, global->okFlag,
                              &structure->resumeAfter);
        structure->function->additions = &structure->additions;
        structure->current = structure->function;
      }
    }
  }
  // Counted after the possible switch, so a body's "{" belongs to the new function and the global
  // count stays at 1.
  structure->current->braces++;
  return kTokBlockOpen;
}

uint16_t CloseBlock(ProgramStructure* structure, Token* t,
                    Token** continueAfter) {
  *continueAfter = nullptr;
  FunctionScope* scope = structure->current;
  Token* open = WalkBack(
      t, scope->start,
      [](const Token* u) { return u->code == kTokBlockOpen && !u->link; },
      kNeverStop);
  // Reaching the global start means one "}" too many, as its implicit "{" is closed only by
  // FinishProgramStructure.
  if (!open || (open == scope->start && scope == structure->global)) {
    RaiseError(scope->context, kMsgMismatchedBrace, scope->name);
    Fail(scope);
    return kTokBlockClose;
  }
  Link(open, t);
  scope->braces--;
  // The walk takes the nearest open "{", so when it arrives at the body's own, all inner blocks
  // are already closed.
  if (open == scope->start) {
    CloseFunctionScope(scope);
    // The scope has just been freed, so from here on only the structure may be used.
    structure->function = nullptr;
    structure->current = structure->global;
    *continueAfter = structure->resumeAfter;
  }
  return kTokBlockClose;
}

uint16_t CloseParen(ProgramStructure* structure, Token* t) {
  FunctionScope* scope = structure->current;
  Token* open = WalkBack(
      t, scope->start,
      [](const Token* u) {
        return (u->code == kTokGroupOpen || u->code == kTokCallOpenName) &&
               !u->link;
      },
      kNeverStop);
  if (!open) {
    RaiseError(scope->context, kMsgNoMatchingParenthesis, scope->name);
    Fail(scope);
    return kTokPlaceholder;
  }
  Link(open, t);
  if (open->code == kTokGroupOpen) {
    scope->groupParens--;
    return kTokGroupClose;
  }
  scope->callParens--;
  // Only commas of this call's own level become argument commas. In "f(a, (b, c), d)" the walk
  // changes the one before d, jumps from the inner ")" to its "(", and changes the one after a;
  // the comma between b and c stays as it is.
  for (Token* u = Before(t); u && u != open; u = Before(u)) {
    if (IsLinkedCloser(u))
      u = u->link;
    else if (u->code == kTokComma)
      u->code = kTokArgComma;
  }
  return kTokCallClose;
}

uint16_t CloseIndex(ProgramStructure* structure, Token* t) {
  FunctionScope* scope = structure->current;
  Token* open = WalkBack(
      t, scope->start,
      [](const Token* u) { return u->code == kTokIndexOpen && !u->link; },
      kNeverStop);
  // The code is answered without a link and the counter is left alone, so later walks pass over
  // this token.
  if (!open) {
    RaiseError(scope->context, kMsgNoMatchingIndexBracket, scope->name);
    Fail(scope);
    return kTokIndexClose;
  }
  Link(open, t);
  scope->brackets--;
  return kTokIndexClose;
}

uint16_t HandleColon(ProgramStructure* structure, Token* t) {
  FunctionScope* scope = structure->current;
  Token* before = Before(t);
  if (before && before->code == kTokName) {
    // A name right after a possible statement end becomes a label in place, keeping its string.
    // The ":" is then not wanted as a token, hence the 0.
    Token* earlier = Before(before);
    if (earlier && IsEndingToken(earlier->code)) {
      before->code = kTokLabel;
      return 0;
    }
  }
  if (before && before->code == kTokDefault) return kTokCaseColon;
  if (before && before->code == kTokCase) {
    RaiseError(scope->context, kMsgCaseWithoutValue, scope->name);
    Fail(scope);
    return kTokCaseColon;
  }
  // In "case n ? 1 : 2:" the first ":" finds the open "?" and is linked to it. The second jumps
  // from that ":" to the "?", goes on past n and finds the case. A semicolon ends the search, so
  // an earlier statement's "?" is never taken.
  Token* partner = WalkBack(
      t, scope->start,
      [](const Token* u) {
        return (u->code == kTokQuestion && !u->link) || u->code == kTokCase;
      },
      [](const Token* u) { return u->code == kTokSemicolon; });
  // A partner directly before the ":" means "?:" with nothing between, which is an error too.
  if (!partner || partner == before) {
    RaiseError(scope->context, kMsgColonWithoutQuestionOrCase, scope->name);
    Fail(scope);
    return kTokCondColon;
  }
  if (partner->code == kTokCase) return kTokCaseColon;
  Link(partner, t);
  scope->conditionals--;
  return kTokCondColon;
}

void FinishProgramStructure(ProgramStructure* structure, Token* placeholder) {
  FunctionScope* global = structure->global;
  if (FunctionScope* open = structure->function) {
    RaiseError(global->context, kMsgFunctionUnfinished, open->name);
    Fail(global);
    // This also frees the parameters and head markers, and the placeholder, which was part of the
    // same list. The replacement goes after resumeAfter, the last token of the global list since
    // the cut.
    FreeTokenList(open->start);
    delete[] open->name;
    delete open;
    structure->function = nullptr;
    structure->current = global;
    placeholder = NewToken(structure->resumeAfter);
  }
  placeholder->code = kTokBlockClose;
  // Linked directly, without a search: a global "{" that was never closed stays unlinked and
  // leaves braces at 1 or more, which CloseFunctionScope reports.
  Link(global->start, placeholder);
  global->braces--;
  CloseFunctionScope(global);
  structure->global = nullptr;
  structure->current = nullptr;
}
