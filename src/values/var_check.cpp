// Consistency checks of the value model: walks storages from root handles
// and compares what it finds with refcounts and owners lists.
#include "values/var_check.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "base/errors.h"
#include "values/array_span.h"
#include "values/structure.h"
#include "values/var.h"

namespace {

// Walks the storage graph from root handles and counts, per storage, the references the walk
// meets. Root handles, member handles and row slots all lead to Reference, which visits a
// storage's contents only the first time it is met. The visits check each storage's shape, member
// lists and owners entries along the way. Finish compares the counts with the stored refcounts, so
// it has to run after the last root. Faults are collected, not thrown, and the walk goes on after
// them.
class Checker {
 public:
  explicit Checker(std::string* report) : report_(report) {}

  void Handle(const Var* var, const char* what) {
    if (!var->data) return;
    if ((var->flags & kVarElement) && var->data->dims == 0) {
      Fault(what, var->data, "element handle on a scalar");
    }
    Reference(var->data);
  }

  // With refcount 3 and 2 references found, only the exact check fails; with refcount 1 and 2
  // found both fail, since the storage would be freed while a handle still points at it.
  void Finish(bool exact) {
    for (auto& [data, refs] : refs_) {
      if (exact ? data->refcount != refs : data->refcount < refs) {
        Fault(
            "refcount", data,
            FormatText("refcount %u, references found %u", data->refcount, refs)
                .c_str());
      }
    }
  }

  bool ok() const { return ok_; }

 private:
  void Reference(VarData* data) {
    // Counting comes before the visit, so a storage that reaches itself is not entered again and
    // the walk ends.
    if (++refs_[data] == 1) Visit(data);
  }

  void Fault(const char* what, const VarData* data, const char* text) {
    ok_ = false;
    // The size is tested before appending, so the last line may run past 2000 characters; later
    // faults still clear ok_.
    if (report_ && report_->size() < 2000) {
      *report_ +=
          FormatText("%s %p: %s\n", what, static_cast<const void*>(data), text);
    }
  }

  void Members(MemberList* list, const VarData* data) {
    if (!list) {
      Fault("structure", data, "no member list");
      return;
    }
    uint32_t count = 0;
    for (MemberEntry* entry = list->first; entry; entry = entry->next) {
      ++count;
      // Comparing the whole flags field also rejects a member handle with the element bit set.
      if (entry->var.flags != 1) Fault("member", data, "name count not 1");
      if (!entry->next && list->last != entry) {
        Fault("member", data, "last pointer stale");
      }
      Handle(&entry->var, "member");
    }
    if (count != list->count) Fault("members", data, "count stale");
    if (list->index.Built() != (count > values::NameIndex::kBuildAfter) ||
        (list->index.Built() && list->index.used != count)) {
      Fault("members", data, "index out of step with the list");
    }
  }

  void Visit(VarData* data) {
    if (data->type > kTypeFloat) Fault("type", data, "bad type code");
    // The range test keeps a bad type code from indexing past the five element sizes.
    if (data->type <= kTypeFloat &&
        data->elemsize != kElementSize[data->type]) {
      Fault("elemsize", data, "not the element size of the type");
    }
    if (data->isString && (data->type != kTypeByte || data->dims == 0)) {
      Fault("string", data, "string flag on a non-byte array");
    }
    CheckOwners(data);
    if (data->dims == 0) {
      if (data->type == kTypeStruct) Members(data->value.members, data);
      return;
    }
    if (!data->value.buffer) {
      if (data->count != 0) Fault("array", data, "null buffer with elements");
      return;
    }
    // Widened to 64 bits so the sum cannot wrap. Headroom 2 and count 6 just fit capacity 8.
    if (static_cast<uint64_t>(data->headroom) + data->count > data->capacity) {
      Fault("array", data, "count beyond capacity");
    }
    for (uint32_t i = 0; i < data->count; ++i) {
      int32_t index = data->minIndex + static_cast<int32_t>(i);
      if (data->dims == 1) {
        if (data->type == kTypeStruct) {
          Members(*static_cast<MemberList**>(ElementAddress(data, index)),
                  data);
        }
        continue;
      }
      RowSlot* slot = static_cast<RowSlot*>(ElementAddress(data, index));
      VarData* row = slot->row;
      if (!row) {
        Fault("row", data, "empty slot");
        continue;
      }
      if (row->dims + 1 != data->dims) Fault("row", row, "dims not one less");
      if (row->type != data->type) Fault("row", row, "type differs");
      if (row->isString != data->isString) {
        Fault("row", row, "string flag differs");
      }
      // A row held in two slots has two owners entries, but exactly one may name this slot.
      int entries = 0;
      for (OwnerEntry* o = row->owners; o; o = o->next) {
        if (o->owner == data && o->slot == index) ++entries;
      }
      if (entries != 1) Fault("row", row, "owners entry missing or doubled");
      Reference(row);
    }
  }

  void CheckOwners(VarData* data) {
    for (OwnerEntry* o = data->owners; o; o = o->next) {
      VarData* owner = o->owner;
      // The order matters: the slot is read as a RowSlot only once the owner has rows and contains
      // that index. The owner itself is not counted, as a row holds no reference to it.
      if (owner->dims < 2 || !ContainsIndex(owner, o->slot) ||
          static_cast<RowSlot*>(ElementAddress(owner, o->slot))->row != data) {
        Fault("owners", data, "entry names a slot that does not hold it");
      }
    }
  }

  std::string* report_;
  bool ok_ = true;
  std::unordered_map<VarData*, uint32_t> refs_;
};

}  // namespace

bool CheckVars(Var* const* roots, size_t count, bool exact,
               std::string* report) {
  Checker checker(report);
  // Each listed handle counts as one reference, so a handle listed twice would be counted twice.
  for (size_t i = 0; i < count; ++i) checker.Handle(roots[i], "root");
  checker.Finish(exact);
  return checker.ok();
}

bool CheckVarTable(VarTable* table, std::string* report) {
  std::vector<Var*> roots;
  for (VarEntry* entry = table->head; entry; entry = entry->next) {
    roots.push_back(entry->var);
  }
  return CheckVars(roots.data(), roots.size(), false, report);
}
