#include "platform/ProcessFolders.h"

#include <windows.h>

namespace platform {

std::string ProgramFile() {
    char path[MAX_PATH + 1] = "";
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, length);
}

std::string TempFolder() {
    char path[MAX_PATH + 1] = "";
    const DWORD length = GetTempPathA(sizeof path, path);
    return std::string(path, length > MAX_PATH ? 0 : length);
}

std::string SystemFolder() {
    char path[MAX_PATH + 1] = "";
    const UINT length = GetSystemDirectoryA(path, sizeof path);
    return std::string(path, length > MAX_PATH ? 0 : length);
}

}  // namespace platform
