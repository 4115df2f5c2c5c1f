#include "platform/FileHolders.h"

#include <restartmanager.h>

#include "platform/DllSearchGuard.h"
#include "platform/JoinedText.h"

namespace platform {
namespace {

using StartSession = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR*);
using EndSession = DWORD(WINAPI*)(DWORD);
using RegisterResources = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT,
                                         LPCWSTR*);
using GetList = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO*, LPDWORD);

// A handful: the product and its report server, and a few more.
constexpr UINT kMostHolders = 8;

template <typename Function>
Function FunctionOf(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The Restart Manager wants the plain full path.
std::wstring PlainPath(const std::wstring& path) {
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return Joined({L"\\\\", path.substr(8)});
    if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
    return path;
}

std::vector<FileHolder> Listed(HMODULE module, DWORD session, const std::wstring& path) {
    std::vector<FileHolder> holders;
    auto registerResources = FunctionOf<RegisterResources>(module, "RmRegisterResources");
    auto getList = FunctionOf<GetList>(module, "RmGetList");
    if (!registerResources || !getList) return holders;
    const std::wstring plain = PlainPath(path);
    LPCWSTR files[] = {plain.c_str()};
    if (registerResources(session, 1, files, 0, nullptr, 0, nullptr)) return holders;
    std::vector<RM_PROCESS_INFO> listed(kMostHolders);
    UINT needed = 0;
    UINT count = kMostHolders;
    DWORD reasons = 0;
    const DWORD error = getList(session, &needed, &count, listed.data(), &reasons);
    if (error && error != ERROR_MORE_DATA) return holders;
    if (error) count = kMostHolders;
    for (UINT at = 0; at < count && at < kMostHolders; ++at) {
        listed[at].strAppName[CCH_RM_MAX_APP_NAME] = 0;
        holders.push_back({listed[at].strAppName, listed[at].Process.dwProcessId});
    }
    return holders;
}

}  // namespace

std::vector<FileHolder> HoldersOf(const std::wstring& path) {
    std::vector<FileHolder> holders;
    HMODULE module = LoadSystemDll("rstrtmgr.dll");
    if (!module) return holders;
    auto startSession = FunctionOf<StartSession>(module, "RmStartSession");
    auto endSession = FunctionOf<EndSession>(module, "RmEndSession");
    DWORD session = 0;
    WCHAR key[CCH_RM_SESSION_KEY + 1] = L"";
    if (startSession && endSession && startSession(&session, 0, key) == ERROR_SUCCESS) {
        holders = Listed(module, session, path);
        endSession(session);
    }
    FreeLibrary(module);
    return holders;
}

}  // namespace platform
