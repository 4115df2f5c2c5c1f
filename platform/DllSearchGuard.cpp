#include "platform/DllSearchGuard.h"

#include <windows.h>

namespace platform {
namespace {

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

// In Windows 8 on, and in Vista and 7 with update KB2533623. Looked up at run time: a program
// importing it would not start on XP.
SetDefaultDllDirectoriesFunction FindSetDefaultDllDirectories() {
    FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories");
    return reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

void RestrictDllSearchToSystemFolder() {
    // Takes the current folder (the update folder, as a rule) out of the search on every
    // system from XP SP1 on.
    SetDllDirectoryA("");
    // Takes the program's own folder out as well, where the system can: DLLs loaded by name
    // come from the system folder only.
    if (SetDefaultDllDirectoriesFunction restrict = FindSetDefaultDllDirectories())
        restrict(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace platform
