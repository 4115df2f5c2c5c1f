#include "platform/PendingRenames.h"

#include <windows.h>

#include <vector>

#include "platform/LongPath.h"

namespace platform {
namespace {

const wchar_t kSessionManagerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const wchar_t kPendingRenamesValue[] = L"PendingFileRenameOperations";

// The list's names in order: a source, then its target ("" for a delete, "!" before a target
// that is replaced).
std::vector<std::wstring> PendingNames() {
    std::vector<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_QUERY_VALUE, &key))
        return names;
    DWORD type = 0;
    DWORD size = 0;
    std::wstring data;
    if (!RegQueryValueExW(key, kPendingRenamesValue, nullptr, &type, nullptr, &size) &&
        type == REG_MULTI_SZ && size) {
        data.resize(size / sizeof(wchar_t) + 1);
        if (RegQueryValueExW(key, kPendingRenamesValue, nullptr, &type,
                             reinterpret_cast<BYTE*>(&data[0]), &size))
            data.clear();
        data.resize(size / sizeof(wchar_t));
    }
    RegCloseKey(key);
    // Each name ends at its zero; an empty target of a delete is a name too.
    size_t at = 0;
    while (at < data.size()) {
        size_t end = data.find(L'\0', at);
        if (end == std::wstring::npos) end = data.size();
        names.push_back(data.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

std::wstring WithoutReplaceMark(const std::wstring& name) {
    return !name.empty() && name[0] == L'!' ? name.substr(1) : name;
}

}  // namespace

bool RenameIsPending(const std::wstring& from, const std::wstring& to) {
    const std::vector<std::wstring> names = PendingNames();
    const std::wstring source = NativePathOf(from);
    const std::wstring target = NativePathOf(to);
    for (size_t at = 0; at + 1 < names.size(); at += 2)
        if (SameName(names[at], source) && SameName(WithoutReplaceMark(names[at + 1]), target))
            return true;
    return false;
}

bool IsPendingRenameSource(const std::wstring& path) {
    const std::vector<std::wstring> names = PendingNames();
    const std::wstring source = NativePathOf(path);
    for (size_t at = 0; at + 1 < names.size(); at += 2)
        if (SameName(names[at], source) && !names[at + 1].empty()) return true;
    return false;
}

}  // namespace platform
