// The character-class table of source text.
#include "base/char_class.h"

#include "base/text.h"

namespace {

struct Table {
  uint8_t classes[256];
  // Bytes not listed below stay 0, which is kCharWord. The operator loop runs last, so a character
  // in both sets would count as an operator.
  Table() : classes{} {
    classes[0] = kCharEnd;
    for (const char* p = kWhitespaceCharacters; *p; p++)
      classes[static_cast<uint8_t>(*p)] = kCharSpace;
    for (const char* p = kOperatorCharacters; *p; p++)
      classes[static_cast<uint8_t>(*p)] = kCharOperator;
  }
};

const Table kTable;

}  // namespace

const uint8_t* CharClassTable() { return kTable.classes; }
