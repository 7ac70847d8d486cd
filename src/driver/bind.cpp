// Stand-alone executables. Bound code is not written or read yet, so no
// executable carries any.
#include "driver/bind.h"

bool IsBound() { return false; }
