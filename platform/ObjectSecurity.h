#pragma once
#include <windows.h>

namespace platform {

// The owner, group, access list and mandatory label of the file or folder the handle is open
// on (READ_CONTROL), as the system keeps them: 0 with a descriptor the caller frees with
// LocalFree, or the error. Where the system knows no labels (Windows XP) the descriptor has
// none. Nothing else in the program reads an object's descriptor for a decision.
DWORD ReadSecurityOf(HANDLE object, PSECURITY_DESCRIPTOR& descriptor);

}  // namespace platform
