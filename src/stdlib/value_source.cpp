// Taking the values of a format one by one.
#include "stdlib/value_source.h"

#include "base/errors.h"
#include "library/vek_library.h"

// Here next is an absolute argument number of the call, so it starts at [first].
ValueSource ArgumentValues(Context* vekcontext, uint32_t first) {
  return {vekcontext, ValueSource::Kind::kArguments, first, {}, nullptr, 0};
}

// Counting starts at 0 because VaListArgument adds the list's own first to each index.
ValueSource VaListValues(Context* vekcontext, const VaList& list) {
  return {vekcontext, ValueSource::Kind::kVaList, 0, list, nullptr, 0};
}

// Only the pointer to [vars] is kept, so the array must outlive the source.
ValueSource ListValues(Context* context, Var* const* vars, uint32_t count) {
  return {context, ValueSource::Kind::kList, 0, {}, vars, count};
}

Var* TakeValue(ValueSource* source, int check) {
  const uint32_t k = source->next++;
  switch (source->kind) {
    case ValueSource::Kind::kArguments:
      return VekFuncVarCheck(source->context, k, check);
    case ValueSource::Kind::kVaList: {
      Var* var = VaListArgument(source->context, source->list, k);
      return var && VekVarCheck(source->context, var, check) ? var : nullptr;
    }
    case ValueSource::Kind::kList:
      if (k >= source->count) {
        RaiseError(source->context, kMsgParameterNotPassed,
                   static_cast<int>(k + 1), "");
        return nullptr;
      }
      return VekVarCheck(source->context, source->vars[k], check)
                 ? source->vars[k]
                 : nullptr;
  }
  return nullptr;
}

bool VaListArgumentOf(Context* vekcontext, uint32_t k, VaList* out) {
  Var* var = VekFuncVar(vekcontext, k);
  if (!var) return false;
  if (!DecodeVaList(vekcontext, var, out)) {
    VekLibErrorPrintf(vekcontext, MessageText(kMsgInvalidVaList));
    return false;
  }
  return true;
}
