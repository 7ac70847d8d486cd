// Tokens of tokenized code: making and freeing them, their data and list
// stepping (the codes and the record are in base/token.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/context.h"
#include "base/token.h"

struct Var;

// Codes whose data is a name string the token owns: names, labels, gotos,
// calls not yet looked up and members.
inline bool HasNameData(uint16_t code) {
  switch (code) {
    case kTokName:
    case kTokLabel:
    case kTokGoto:
    case kTokCallOpenName:
    case kTokMember:
      return true;
    default:
      return false;
  }
}

// A token after which an expression or statement may have ended.
inline bool IsEndingToken(uint16_t code) {
  return code <= 0x0014 || code == kTokMember;
}

// The text of a code in messages; "UNTRANSLATABLE TOKEN!!" for a code
// without one.
const char* TokenText(uint16_t code);

// A placeholder token (code 4, no data, no link), linked in after [after]
// when one is given.
Token* NewToken(Token* after);

// Unlinks [token] from its neighbours and frees it with what it owns: the
// string of a marker, name, label, goto, call or member, and a constant's
// value unless a name is bound to it (then a table owns it).
void FreeToken(Token* token);

// Frees the whole list [token] belongs to, from its first token to its last.
void FreeTokenList(Token* token);

// The neighbour of [token], stepping over markers; every token visited
// becomes [context]'s current token. Null when only markers lie ahead.
Token* NextTokenOverMarkers(Token* token, Context* context);
inline Token* NextToken(Token* token, Context* context) {
  Token* next = token->next;
  if (!next || IsMarker(next)) return NextTokenOverMarkers(token, context);
  context->currentToken = next;
  return next;
}
Token* PrevToken(Token* token, Context* context);

// A copy of [length] bytes of [text] with a terminating zero, in the form a
// token owns its string data.
char* NewTokenString(const char* text, size_t length);
inline intptr_t TokenStringData(char* text) {
  return reinterpret_cast<intptr_t>(text);
}
inline const char* TokenString(const Token* t) {
  return reinterpret_cast<const char*>(t->data);
}
inline Var* TokenVar(const Token* t) { return reinterpret_cast<Var*>(t->data); }

// Makes [t] a FILE marker holding a copy of [fileName] (null for code
// given as text), or a LINE marker; either becomes the context's reading
// position.
void MakeFileMarker(Token* t, const char* fileName, Context* context);
void MakeLineMarker(Token* t, uint32_t line, Context* context);
