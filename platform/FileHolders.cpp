/*
 * Asks the Restart Manager which programs hold a file. HoldersOf loads the library and keeps a
 * session open around List, which registers the one path and copies the answer into a fixed array.
 * Each failure on the way leaves the list empty, so a caller cannot tell it from a file nobody
 * holds.
 */
#include "platform/FileHolders.h"

#include <restartmanager.h>

#include "platform/DllSearchGuard.h"

namespace platform {
namespace {

using StartSession = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR*);
using EndSession = DWORD(WINAPI*)(DWORD);
using RegisterResources = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT,
                                         LPCWSTR*);
using GetList = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO*, LPDWORD);

constexpr UINT kMostHolders = sizeof(FileHolders::listed) / sizeof(FileHolder);

// The Restart Manager wants the plain full path: "\\?\C:\..." without its first four.
const wchar_t* PlainPath(const std::wstring& path) {
    // The colon test keeps network paths whole: in "\\?\UNC\..." the character at 5 is N, not a
    // colon. The pointer returned leads into path and lasts only as long as it does.
    const bool longForm = path.size() > 4 && path[0] == L'\\' && path[1] == L'\\' &&
                          path[2] == L'?' && path[5] == L':';
    return path.c_str() + (longForm ? 4 : 0);
}

void List(HMODULE module, DWORD session, const std::wstring& path, FileHolders& holders) {
    auto registerResources = FunctionIn<RegisterResources>(module, "RmRegisterResources");
    auto getList = FunctionIn<GetList>(module, "RmGetList");
    if (!registerResources || !getList) return;
    LPCWSTR files[] = {PlainPath(path)};
    if (registerResources(session, 1, files, 0, nullptr, 0, nullptr)) return;
    RM_PROCESS_INFO* listed = static_cast<RM_PROCESS_INFO*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, kMostHolders * sizeof(RM_PROCESS_INFO)));
    if (!listed) return;
    UINT needed = 0;
    UINT count = kMostHolders;
    DWORD reasons = 0;
    const DWORD error = getList(session, &needed, &count, listed, &reasons);
    // More holders than fit is accepted as a result too: the loop then covers all eight entries of
    // the array.
    if (error == ERROR_MORE_DATA) count = kMostHolders;
    for (UINT at = 0; (!error || error == ERROR_MORE_DATA) && at < count && at < kMostHolders;
         ++at) {
        FileHolder& holder = holders.listed[holders.count++];
        // The size is in characters and includes the terminator, so a name is cut to 63.
        lstrcpynW(holder.name, listed[at].strAppName, sizeof holder.name / sizeof(wchar_t));
        holder.processId = listed[at].Process.dwProcessId;
    }
    HeapFree(GetProcessHeap(), 0, listed);
}

}  // namespace

FileHolders HoldersOf(const std::wstring& path) {
    FileHolders holders;
    HMODULE module = LoadSystemDll("rstrtmgr.dll");
    if (!module) return holders;
    auto startSession = FunctionIn<StartSession>(module, "RmStartSession");
    auto endSession = FunctionIn<EndSession>(module, "RmEndSession");
    DWORD session = 0;
    WCHAR key[CCH_RM_SESSION_KEY + 1] = L"";
    if (startSession && endSession && startSession(&session, 0, key) == ERROR_SUCCESS) {
        List(module, session, path, holders);
        // The session ends before the library is freed, as endSession points into it.
        endSession(session);
    }
    FreeLibrary(module);
    return holders;
}

}  // namespace platform
