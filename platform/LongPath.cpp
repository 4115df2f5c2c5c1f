#include "platform/LongPath.h"

#include <windows.h>

#include "platform/JoinedText.h"

namespace platform {

std::wstring LongPathOf(const std::string& path) {
    const int wideLength =
        MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    if (wideLength <= 0) return std::wstring();
    std::wstring wide(wideLength, L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &wide[0],
                        wideLength);
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::wstring();
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size) return std::wstring();
    full.resize(length);
    if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0) return full;
    if (full.compare(0, 2, L"\\\\") == 0) return Joined({L"\\\\?\\UNC\\", full.substr(2)});
    return Joined({L"\\\\?\\", full});
}

std::wstring NativePathOf(const std::wstring& longPath) {
    if (longPath.compare(0, 4, L"\\\\?\\") != 0) return longPath;
    return Joined({L"\\??\\", longPath.substr(4)});
}

bool IsOnNetwork(const std::wstring& longPath) {
    if (longPath.compare(0, 8, L"\\\\?\\UNC\\") == 0) return true;
    if (longPath.size() < 7 || longPath[5] != L':') return false;
    const wchar_t root[] = {longPath[4], L':', L'\\', 0};
    return GetDriveTypeW(root) == DRIVE_REMOTE;
}

}  // namespace platform
