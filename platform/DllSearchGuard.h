#pragma once
#include <windows.h>

namespace platform {

// Keeps the program from loading DLLs out of its own (often untrusted) folder. Called first
// thing at start-up.
void RestrictDllSearchToSystemFolder();

// Loads the DLL of that name from the system folder by its full path. The DLLs it imports come
// from the system folder too, also where the system cannot restrict the search for the whole
// program (XP, and Vista and 7 without update KB2533623).
HMODULE LoadSystemDll(const char* name);

}  // namespace platform
