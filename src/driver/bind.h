// Stand-alone executables: the bind record and the bound code in this file.
#pragma once

// True when this executable carries bound code.
bool IsBound();
