#include "platform/LongPath.h"

#include <windows.h>

#include "platform/FileByHandle.h"

namespace platform {
namespace {

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    for (size_t at = 0; prefix[at]; ++at)
        if (at >= text.size() || text[at] != prefix[at]) return false;
    return true;
}

}  // namespace

std::wstring LongPathOf(const std::string& path) {
    std::wstring wide(path.size() + 1, L'\0');
    if (!path.empty() &&
        !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], static_cast<int>(wide.size())))
        return std::wstring();
    // Room for "\\?\UNC\" before the full path, which GetFullPathNameW writes after it.
    constexpr size_t kRoom = 8;
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::wstring();
    std::wstring full(kRoom + size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, &full[kRoom], nullptr);
    // The size asked for counts the closing null, this length does not: a length not below it
    // means the path did not fit.
    if (length == 0 || length >= size) return std::wstring();
    const bool share = full[kRoom] == L'\\' && full[kRoom + 1] == L'\\';
    // Already long, or a device: as it stands.
    if (share && (full[kRoom + 2] == L'?' || full[kRoom + 2] == L'.'))
        return std::wstring(full.data() + kRoom, length);
    // A share's two backslashes give way to "\\?\UNC\".
    const wchar_t* const prefix = share ? L"\\\\?\\UNC\\" : L"\\\\?\\";
    // For "\\srv\x" the prefix fills 2 to 9, over both backslashes at 8 and 9; for "C:\x" it fills
    // 4 to 7.
    const size_t first = share ? kRoom - 6 : kRoom - 4;
    for (size_t at = 0; prefix[at]; ++at) full[first + at] = prefix[at];
    return std::wstring(full.data() + first, kRoom + length - first);
}

std::wstring PlainPathOf(const std::wstring& longPath) {
    if (StartsWith(longPath, L"\\\\?\\UNC\\")) return std::wstring(L"\\\\") + longPath.substr(8);
    if (StartsWith(longPath, L"\\\\?\\")) return longPath.substr(4);
    return longPath;
}

std::wstring NativePathOf(const std::wstring& longPath) {
    if (!StartsWith(longPath, L"\\\\?\\")) return longPath;
    std::wstring native = longPath;
    native[1] = L'?';
    native[2] = L'?';
    return native;
}

std::wstring LongPathOfNative(const std::wstring& nativePath) {
    if (!StartsWith(nativePath, L"\\??\\")) return nativePath;
    std::wstring longPath = nativePath;
    longPath[1] = L'\\';
    longPath[2] = L'?';
    return longPath;
}

// Asked of the nearest of the path and its folders that is there, by a handle that reads its
// attributes only, which no other program's sharing refuses.
bool IsOnNetwork(const std::wstring& longPath) {
    if (StartsWith(longPath, L"\\\\?\\UNC\\")) return true;
    constexpr size_t kRoot = 7;  // "\\?\X:\"
    if (longPath.size() < kRoot - 1 || longPath[5] != L':') return false;
    std::wstring path = longPath.size() < kRoot ? longPath + L"\\" : longPath;
    for (;;) {
        const HANDLE object =
            CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (object != INVALID_HANDLE_VALUE) {
            const bool onNetwork = IsOnNetworkVolume(object);
            CloseHandle(object);
            return onNetwork;
        }
        if (path.size() <= kRoot) return false;
        const size_t slash = path.find_last_of(L'\\', path.size() - 2);
        path.resize(slash == std::wstring::npos || slash < kRoot ? kRoot : slash);
    }
}

}  // namespace platform
