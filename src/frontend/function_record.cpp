// Function records and the function list.
#include "frontend/function_record.h"

#include <cstring>

#include "base/char_class.h"
#include "base/context.h"
#include "base/text.h"
#include "frontend/token.h"

namespace {

// Makes function records and manages the context's list of them. A record owns its copied name
// and, for a script function, its tokens, names and prepared body. Once added, it belongs to the
// list: removing it, or adding another of the same name, frees it, and pointers to it go stale.
// New entries go to the front, and lookups compare the folded hash before the name.
FunctionRecord* NewRecord(const char* name, uint8_t kind) {
  FunctionRecord* f = new FunctionRecord{};
  f->name = NewTokenString(name, strlen(name));
  f->kind = kind;
  f->nameHash = FunctionNameHash(name);
  return f;
}

// The hash test spares most string comparisons; the name still decides, since different names can
// share a hash.
bool SameName(const FunctionRecord* f, uint32_t hash, const char* name) {
  return f->nameHash == hash && EqualsIgnoreCase(f->name, name);
}

}  // namespace

uint32_t FunctionNameHash(const char* name) {
  return FoldedHash(name, strlen(name));
}

FunctionRecord* NewScriptFunction(const char* name, Token* code) {
  FunctionRecord* f = NewRecord(name, kScriptFunction);
  f->code = code;
  return f;
}

FunctionRecord* NewLibraryFunction(const char* name, const LibraryFunction* row,
                                   void* data) {
  FunctionRecord* f = NewRecord(name, kLibraryFunction);
  f->libraryFunction = row;
  f->libraryData = data;
  return f;
}

// Called without a null check, so it must be set before a function that has a body plan is freed.
void (*g_freeBodyPlan)(BodyPlan* plan) = nullptr;

void FreeFunctionRecord(FunctionRecord* function) {
  // A library function's row and data are only referenced, so they are left alone here.
  if (function->kind == kScriptFunction) {
    // The plan points into the tokens: it goes first.
    if (function->bodyPlan) g_freeBodyPlan(function->bodyPlan);
    FreeTokenList(function->code);
    // Bound functions have a count of names but no table.
    if (function->names) {
      for (int32_t i = 0; i < function->namesCount; i++)
        delete[] function->names[i];
      delete[] function->names;
    }
  }
  delete[] function->name;
  delete function;
}

void AddFunction(Context* context, FunctionRecord* function,
                 FunctionAdditions* additions) {
  // For a list that began empty, a hash not seen before proves that no entry has this name, and
  // the scan is skipped. A repeated hash, even by collision, only costs a scan. This holds as long
  // as the same additions object sees every function added.
  bool mayBeListed = true;
  if (additions && additions->listWasEmpty)
    mayBeListed = !additions->hashes.insert(function->nameHash).second;
  // Names beginning with a colon replace nothing, so several equal ones can be listed together.
  if (function->name[0] != ':' && mayBeListed) {
    FunctionListEntry** link = &context->functions;
    while (*link) {
      FunctionListEntry* entry = *link;
      // After a removal the link stays put, because it already leads to the next entry. The record
      // being added must not be listed yet, or it would match itself and be freed.
      if (SameName(entry->function, function->nameHash, function->name)) {
        *link = entry->next;
        FreeFunctionRecord(entry->function);
        delete entry;
      } else {
        link = &entry->next;
      }
    }
  }
  context->functions = new FunctionListEntry{context->functions, function};
}

FunctionRecord* FindListedFunction(Context* context, const char* name) {
  uint32_t hash = FunctionNameHash(name);
  for (FunctionListEntry* e = context->functions; e; e = e->next)
    if (SameName(e->function, hash, name)) return e->function;
  return nullptr;
}

// Matches the record itself, not its name, and frees it when found; the caller's pointer is then
// dead.
bool RemoveFunction(Context* context, FunctionRecord* function) {
  for (FunctionListEntry** link = &context->functions; *link;
       link = &(*link)->next) {
    FunctionListEntry* entry = *link;
    if (entry->function != function) continue;
    *link = entry->next;
    FreeFunctionRecord(function);
    delete entry;
    return true;
  }
  return false;
}

// The head is passed by value, so a caller that keeps the list has to clear its own pointer.
void FreeFunctionList(FunctionListEntry* head) {
  while (head) {
    FunctionListEntry* next = head->next;
    FreeFunctionRecord(head->function);
    delete head;
    head = next;
  }
}
