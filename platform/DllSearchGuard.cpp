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

// True once DLLs loaded by name come from the system folder only.
bool searchRestricted = false;

}  // namespace

void RestrictDllSearchToSystemFolder() {
    // Takes the current folder (the update folder, as a rule) out of the search on every
    // system from XP SP1 on.
    SetDllDirectoryA("");
    // Takes the program's own folder out as well, where the system can: DLLs loaded by name
    // come from the system folder only.
    if (SetDefaultDllDirectoriesFunction restrict = FindSetDefaultDllDirectories())
        searchRestricted = restrict(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
}

HMODULE LoadSystemDll(const char* name) {
    char path[MAX_PATH];
    const UINT folderLength = GetSystemDirectoryA(path, MAX_PATH);
    const int nameLength = lstrlenA(name);
    if (folderLength == 0 || folderLength + 1 + nameLength >= MAX_PATH) return nullptr;
    path[folderLength] = '\\';
    lstrcpyA(path + folderLength + 1, name);
    // Where the search is not restricted, the altered order looks for the DLL's imports in its
    // own folder first instead of the program's; where it is, the restriction holds for them.
    return LoadLibraryExA(path, nullptr, searchRestricted ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace platform
