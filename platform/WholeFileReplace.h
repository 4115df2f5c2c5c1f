#pragma once
#include <windows.h>

#include <string>

namespace platform {

// The file beside the target that takes the new bytes before it takes the target's name. A run
// ended part way leaves at most this file; the next replacement of that target removes it.
std::string PendingFileOf(const std::string& target);

// Puts the source's bytes in place of the target, or a new target, so that whatever ends the
// program or the machine meanwhile, the target holds its old bytes or all of the new ones.
// 0 when done, else the system's error code; the pending file is then removed. A target held
// by another program fails with a sharing violation before anything is written.
DWORD ReplaceFileWhole(const std::string& source, const std::string& target);

}  // namespace platform
