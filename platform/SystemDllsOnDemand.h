#pragma once
#include <windows.h>
#include <shellapi.h>

namespace platform {

// COM's and the shell's functions, called through DLLs loaded when first needed rather than
// imported: the program's start then waits for neither ole32 nor shell32 and the DLLs they
// bring in. Each DLL comes from the system folder by its full path, never from the program's
// or the current folder. When a DLL or function cannot be had, the call fails as its own
// failure would: E_FAIL, or for ShellExecuteA SE_ERR_DLLNOTFOUND.
HRESULT CallCoInitialize();
void CallCoUninitialize();
HINSTANCE CallShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                            const char* folder, int show);
// Fails with ERROR_DLL_NOT_FOUND when shell32 or the function cannot be had.
BOOL CallShellExecuteExA(SHELLEXECUTEINFOA* info);
HRESULT CallSHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, char* path);

}  // namespace platform
