/*
 * Each wrapper looks its function up by name at every call, passes the arguments on unchanged, and
 * turns a failed lookup into a failure value of the kind the real function returns. No pointer is
 * kept here between calls.
 */
#include "platform/SystemDllsOnDemand.h"

#include <shellapi.h>

#include "platform/DllSearchGuard.h"

namespace platform {

HRESULT CallCoInitialize() {
    using CoInitializeFunction = HRESULT(WINAPI*)(LPVOID);
    auto coInitialize = SystemFunction<CoInitializeFunction>("ole32.dll", "CoInitialize");
    // S_FALSE, for a thread already initialized, is a success too and needs its own
    // CallCoUninitialize.
    return coInitialize ? coInitialize(nullptr) : E_FAIL;
}

void CallCoUninitialize() {
    using CoUninitializeFunction = void(WINAPI*)();
    if (auto coUninitialize = SystemFunction<CoUninitializeFunction>("ole32.dll", "CoUninitialize"))
        coUninitialize();
}

HINSTANCE CallShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                            const char* folder, int show) {
    using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
    auto shellExecute = SystemFunction<ShellExecuteFunction>("shell32.dll", "ShellExecuteA");
    // ShellExecute reports success by a value above 32; this code is 32, so the usual test sees a
    // failure.
    if (!shellExecute) return reinterpret_cast<HINSTANCE>(SE_ERR_DLLNOTFOUND);
    return shellExecute(owner, verb, file, parameters, folder, show);
}

BOOL CallShellExecuteExA(SHELLEXECUTEINFOA* info) {
    using ShellExecuteExFunction = BOOL(WINAPI*)(SHELLEXECUTEINFOA*);
    auto shellExecuteEx = SystemFunction<ShellExecuteExFunction>("shell32.dll", "ShellExecuteExA");
    if (shellExecuteEx) return shellExecuteEx(info);
    // Set last, so that it replaces whatever error the lookup left.
    SetLastError(ERROR_DLL_NOT_FOUND);
    return FALSE;
}

HRESULT CallSHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, char* path) {
    using GetFolderPathFunction = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);
    auto getFolderPath = SystemFunction<GetFolderPathFunction>("shell32.dll", "SHGetFolderPathA");
    // On E_FAIL from a failed lookup path is not written. Otherwise it needs room for MAX_PATH
    // characters, as no size is passed.
    return getFolderPath ? getFolderPath(owner, folder, token, flags, path) : E_FAIL;
}

}  // namespace platform
