#pragma once
#include <windows.h>

#include <string>

// What an earlier test may have left running in the Wine session: a test starts only when
// nothing is.
namespace leftovers {

// The processes of the session other than Wine's own services and this test program, and the
// visible top-level windows of processes other than the desktop's, one per line; empty when
// there are none.
std::string Describe();

// Waits for the processes of the program file name to end by themselves; ends those still
// running when the time is up and gives their names, or "" when all ended in time.
std::string EndProcessesNamed(const char* exeName, DWORD timeoutMs);

}  // namespace leftovers
