#pragma once
#include <string>
#include <vector>

// The system's list of renames for the next start of Windows, and the start itself as far as
// the update is concerned. The list lives in the prefix, which the next test program may take
// over: a test that schedules a rename and does not restart clears it.
namespace restart {

// A name an entry: each source, then its target ("!" before one that is replaced).
std::vector<std::wstring> PendingRenames();

void ClearPendingRenames();

// wineboot -r: the system carries out the renames it was given.
void RestartWindows();

}  // namespace restart
