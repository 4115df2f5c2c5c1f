#pragma once
#include <windows.h>

#include <string>

namespace platform {

// Opens a source of the update: shared for reading, so that another reader does not fail.
HANDLE OpenSource(const std::wstring& source);

// True when the two open files hold exactly the same bytes; both are read from their start and
// left there.
bool SameBytes(HANDLE ours, HANDLE theirs);

// Writes what the source holds, from its start, into the new file, which takes the source's
// time of writing: 0 or the error.
DWORD CopyBytes(HANDLE from, HANDLE to);

}  // namespace platform
