#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/boundary/HeldFolder.h"

// Whether an entry of a folder is changed only by the machine's keepers: the administrators,
// the system and the system's own service accounts. Read from the folders' and the entry's
// descriptors, their owners, access lists and mandatory labels, not from any account's token:
// a token is what its process chose to run with (a copy of its own with groups made deny-only,
// a lower integrity level), and would say nothing of the other accounts that may change the
// folder.
//
// Counted as a change: for the entry, writing it, deleting it, or changing its access list or
// owner; for its folder, adding a file, deleting what it holds, deleting it (but for a drive's
// root), or changing its access list or owner; for each folder further up, deleting what it
// holds, deleting it (but for the root), or changing its access list or owner. Adding a folder
// is none: any user may add one in the root of C:, and a folder by a name the program writes
// changes nothing of what it writes (its new files are made new, and no rename replaces a
// folder). A label of high integrity or above that bars writing up keeps every other account,
// none of which runs above medium, from all but deleting what a folder holds.

// nullopt when it cannot be told (a descriptor missing or unreadable): no leave to write.
// folders: the path's, the root first; entry: null when there is none yet.
std::optional<bool> OthersMayChange(const std::vector<PSECURITY_DESCRIPTOR>& folders,
                                    PSECURITY_DESCRIPTOR entry);

// The same for the entry of that name in the held folder, by what its handles show. A link or
// a mount point by that name, or anything but a plain file or nothing, cannot be told.
std::optional<bool> OthersMayChangeEntry(const HeldFolder& folder, const std::wstring& name);
