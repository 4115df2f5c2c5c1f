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

// The function of that name in a loaded DLL, as its own type; nullptr where the DLL has none.
// Through a plain function pointer: a FARPROC does not convert to another function type
// without a warning.
template <typename Function>
Function FunctionIn(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The function of that name in the system folder's DLL, which stays loaded for the rest of the
// run, as an imported one would; nullptr where the DLL or the function is missing.
template <typename Function>
Function SystemFunction(const char* dll, const char* name) {
    HMODULE module = LoadSystemDll(dll);
    return module ? FunctionIn<Function>(module, name) : nullptr;
}

}  // namespace platform
