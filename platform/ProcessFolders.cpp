#include "platform/ProcessFolders.h"

#include <windows.h>

#include "platform/AnsiPath.h"

namespace platform {

// Read wide: the 8-bit calls give a name the code page lacks letters for with "?" in it, a path
// that leads nowhere.
std::string ProgramFile() {
    wchar_t path[MAX_PATH + 1] = L"";
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return AnsiPathOrLossy(std::wstring_view(path, length));
}

std::string TempFolder() {
    wchar_t path[MAX_PATH + 1] = L"";
    const DWORD length = GetTempPathW(MAX_PATH + 1, path);
    return AnsiPathOrLossy(std::wstring_view(path, length > MAX_PATH ? 0 : length));
}

std::string CurrentFolder() {
    wchar_t path[MAX_PATH + 1] = L"";
    const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, path);
    return AnsiPathOrLossy(std::wstring_view(path, length > MAX_PATH ? 0 : length));
}

std::string SystemFolder() {
    char path[MAX_PATH + 1] = "";
    const UINT length = GetSystemDirectoryA(path, sizeof path);
    return std::string(path, length > MAX_PATH ? 0 : length);
}

}  // namespace platform
