#pragma once
#include <windows.h>

namespace platform {

// Gives the new file what the old one's access list said of its own: its explicit entries,
// with its protected flag, so that entries inherited from the folder stay inherited and are
// not fixed on the file (a list with no inherited entry is taken as protected: it took
// nothing from the folder); and its owner, where this process may set it. By handles: from
// with READ_CONTROL, to with WRITE_DAC and WRITE_OWNER; a file whose list cannot be read gives
// nothing.
void CarrySecurity(HANDLE from, HANDLE to);

}  // namespace platform
