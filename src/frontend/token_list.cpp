// Making, freeing and stepping through token lists.
#include <cstring>

#include "base/context.h"
#include "frontend/token.h"
#include "values/var.h"

char* NewTokenString(const char* text, size_t length) {
  // Allocated as an array because FreeToken releases it with delete[]. [text] needs no terminating
  // zero of its own.
  char* copy = new char[length + 1];
  memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

Token* NewToken(Token* after) {
  Token* t = new Token{kTokPlaceholder, 0, nullptr, nullptr, nullptr};
  if (after) {
    t->prev = after;
    t->next = after->next;
    if (after->next) after->next->prev = t;
    after->next = t;
  }
  return t;
}

// FreeToken calls this without a null check, so it must be set before a token with a plan is
// freed.
void (*g_freeExprPlan)(ExprPlan* plan) = nullptr;

void FreeToken(Token* token) {
  if (token->plan) g_freeExprPlan(token->plan);
  if (token->prev) token->prev->next = token->next;
  if (token->next) token->next->prev = token->prev;
  // The code decides what data means: a LINE marker holds a plain number there, which must not be
  // freed. Changing a token's code therefore also changes how its data is released.
  if (token->data) {
    if (token->code == kTokFile || HasNameData(token->code)) {
      delete[] reinterpret_cast<char*>(token->data);
    } else if (token->code == kTokConstant) {
      // A variable bound to a name belongs to its table.
      Var* var = TokenVar(token);
      if ((var->flags & kVarNameCount) == 0) ReleaseVar(var);
    }
  }
  delete token;
}

void FreeTokenList(Token* token) {
  if (!token) return;
  while (token->prev) token = token->prev;
  while (token) {
    Token* next = token->next;
    // The previous token is already deleted, so its pointer must be cleared before FreeToken would
    // follow it.
    token->prev = nullptr;
    token->next = nullptr;
    FreeToken(token);
    token = next;
  }
}

Token* NextTokenOverMarkers(Token* token, Context* context) {
  for (token = token->next; token; token = token->next) {
    // Set before the marker test, so after a null result the current token is the last marker
    // visited.
    context->currentToken = token;
    if (!IsMarker(token)) return token;
  }
  return nullptr;
}

Token* PrevToken(Token* token, Context* context) {
  for (token = token->prev; token; token = token->prev) {
    context->currentToken = token;
    if (!IsMarker(token)) return token;
  }
  return nullptr;
}

void MakeFileMarker(Token* t, const char* fileName, Context* context) {
  t->code = kTokFile;
  t->data = fileName
                ? TokenStringData(NewTokenString(fileName, strlen(fileName)))
                : 0;
  // The context keeps the caller's pointer, not the token's copy, so the name must outlive its use
  // there.
  context->readingFile = fileName;
}

void MakeLineMarker(Token* t, uint32_t line, Context* context) {
  t->code = kTokLine;
  t->data = static_cast<intptr_t>(line);
  context->readingLine = line;
}
