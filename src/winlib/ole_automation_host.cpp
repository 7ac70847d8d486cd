// The Linux program has no COM: the OLE library keeps its table and
// constants, and without library data both functions report that OLE could
// not be initialized.
#include "winlib/ole_automation.h"

const OlePlatform kOlePlatform = {nullptr, nullptr, nullptr, nullptr};
