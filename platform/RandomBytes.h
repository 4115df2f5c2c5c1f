#pragma once
#include <cstddef>

namespace platform {

// Bytes no other program can foretell: the system's own random generator (RtlGenRandom),
// reached without importing it. From Windows 7 on advapi32 forwards it to cryptbase.dll, which
// is no known DLL; loaded first from the system folder, it is the one the forward finds, never
// a copy beside the program. Where the generator cannot be had, a mix of the moment's counters,
// which no two calls share.
void RandomBytes(unsigned char* bytes, size_t count);

}  // namespace platform
