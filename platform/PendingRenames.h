#pragma once
#include <string>
#include <vector>

namespace platform {

// True when the system's list of renames for the next start of Windows holds this one: from
// the file beside to the target, both in the long form. The list is shared with every other
// installer: it is only read here, never edited.
bool RenameIsPending(const std::wstring& from, const std::wstring& to);

// True when a rename pending for the next start of Windows takes this file's name away: such a
// file is not a leftover to remove.
bool IsPendingRenameSource(const std::wstring& path);

// The files that renames pending for the next start of Windows put in the target's place, in
// the order the system renames them, in the long form (the target in the long form too).
std::vector<std::wstring> PendingSourcesFor(const std::wstring& target);

}  // namespace platform
