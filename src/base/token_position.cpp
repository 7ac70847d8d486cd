// Source positions for messages, from the reading state or the markers
// before the current token.
#include "base/context.h"
#include "base/token.h"

bool TokenPosition(Context* context, const char** file, unsigned* line) {
  if (context->readingLine != 0) {
    *file = context->readingFile;
    *line = context->readingLine;
    return context->readingFile != nullptr;
  }
  const Token* t = context->currentToken;
  while (t && t->code != kTokLine) t = t->prev;
  if (!t) return false;
  *line = static_cast<unsigned>(t->data);
  while (t && t->code != kTokFile) t = t->prev;
  if (!t || !t->data) return false;
  *file = reinterpret_cast<const char*>(t->data);
  return true;
}
