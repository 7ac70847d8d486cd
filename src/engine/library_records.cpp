// Libraries registered into contexts and the termination callbacks: the
// lists the engine keeps per context, copies for children and ends.
#include "engine/library_records.h"

#include "base/context.h"
#include "base/text.h"
#include "values/pool.h"

namespace {

values::Pool<LibraryRecord> g_libraryRecords;
values::Pool<CallbackEntry> g_callbackEntries;

void LinkLibrary(Context* context, const LibraryFunction* functions,
                 VekLibInit init, VekLibTerm term, void* parentData) {
  LibraryRecord* record = g_libraryRecords.Allocate();
  record->functions = functions;
  record->LibInit = init;
  record->LibTerm = term;
  // The init routine runs before the record is linked, so a lookup made from it does not find this
  // library yet. The list head is read only afterwards, which keeps records that the routine
  // itself adds.
  record->data = init ? init(context, parentData) : nullptr;
  record->next = context->libraries;
  context->libraries = record;
}

}  // namespace

void AddLibraryRecord(Context* context, const LibraryFunction* functions,
                      VekLibInit init, VekLibTerm term) {
  LinkLibrary(ListOwner(context, kOwnsLibraries), functions, init, term,
              nullptr);
}

void ReregisterLibraries(Context* child, Context* parent) {
  // The old pointer is dropped without freeing anything, so the child must not hold records of its
  // own here.
  child->libraries = nullptr;
  // Linking at the head reverses the order: a parent list C, B, A becomes A, B, C in the child.
  for (LibraryRecord* r = parent->libraries; r; r = r->next) {
    LinkLibrary(child, r->functions, r->LibInit, r->LibTerm, r->data);
  }
}

void TerminateLibraries(Context* context) {
  LibraryRecord* record = context->libraries;
  // The list is detached first, so lookups made from a LibTerm find none of these libraries.
  context->libraries = nullptr;
  while (record) {
    LibraryRecord* next = record->next;
    if (record->LibTerm) record->LibTerm(context, record->data);
    g_libraryRecords.Free(record);
    record = next;
  }
}

const LibraryFunction* FindLibraryFunction(Context* context, const char* name,
                                           void** data) {
  for (LibraryRecord* r = context->libraries; r; r = r->next) {
    for (const LibraryFunction* row = r->functions; row->name; ++row) {
      if (EqualsIgnoreCase(row->name, name)) {
        // The caller's pointer is written only on a match, and may then receive null.
        if (data) *data = r->data;
        return row;
      }
    }
  }
  return nullptr;
}

void AddTerminationCallback(Context* context, VekTerminationRoutine routine,
                            void* data) {
  // The entry lands on the owner's list, and the routine later gets the context being ended, not
  // necessarily the one that registered it.
  Context* owner = ListOwner(context, kOwnsCallbacks);
  CallbackEntry* entry = g_callbackEntries.Allocate();
  entry->routine = routine;
  entry->data = data;
  entry->next = owner->callbacks;
  owner->callbacks = entry;
}

void RunTerminationCallbacks(Context* context) {
  // One at a time, so that a routine that adds another still has it run.
  while (CallbackEntry* entry = context->callbacks) {
    // Unlinking before the call means a nested run cannot call this entry twice.
    context->callbacks = entry->next;
    entry->routine(context, entry->data);
    g_callbackEntries.Free(entry);
  }
}
