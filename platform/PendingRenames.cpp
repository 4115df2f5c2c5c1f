#include "platform/PendingRenames.h"

#include <windows.h>

#include "platform/LongPath.h"

namespace platform {
namespace {

const wchar_t kSessionManagerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const wchar_t kPendingRenamesValue[] = L"PendingFileRenameOperations";

// The list's names, each ending at its zero, in pairs: a source, then its target ("" for a
// delete, "!" before a target that is replaced). Empty when there is none.
std::wstring PendingNames() {
    std::wstring data;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_QUERY_VALUE, &key))
        return data;
    DWORD type = 0;
    DWORD size = 0;
    if (!RegQueryValueExW(key, kPendingRenamesValue, nullptr, &type, nullptr, &size) &&
        type == REG_MULTI_SZ && size) {
        // One more zero than it holds, so that a list cut short still ends.
        data = std::wstring(size / sizeof(wchar_t) + 2, L'\0');
        if (RegQueryValueExW(key, kPendingRenamesValue, nullptr, &type,
                             reinterpret_cast<BYTE*>(&data[0]), &size))
            data.clear();
    }
    RegCloseKey(key);
    return data;
}

// Each pair's source and target as the list names them (a replaced target without its "!"),
// in the list's order; a delete has no target.
template <typename Each>
void ForEachPair(Each each) {
    const std::wstring data = PendingNames();
    const wchar_t* name = data.c_str();
    const wchar_t* const end = name + data.size();
    while (name < end && *name) {
        const wchar_t* to = name + lstrlenW(name) + 1;
        if (to >= end) break;
        if (*to) each(name, *to == L'!' ? to + 1 : to);
        name = to + lstrlenW(to) + 1;
    }
}

// True when a pair renames source, to target when one is given.
bool PairListed(const std::wstring& source, const wchar_t* target) {
    bool listed = false;
    ForEachPair([&](const wchar_t* from, const wchar_t* to) {
        listed =
            listed || (!lstrcmpiW(from, source.c_str()) && (!target || !lstrcmpiW(to, target)));
    });
    return listed;
}

}  // namespace

std::vector<std::wstring> PendingSourcesFor(const std::wstring& target) {
    const std::wstring named = NativePathOf(target);
    std::vector<std::wstring> sources;
    ForEachPair([&](const wchar_t* source, const wchar_t* to) {
        if (!lstrcmpiW(to, named.c_str())) sources.push_back(LongPathOfNative(source));
    });
    return sources;
}

bool RenameIsPending(const std::wstring& from, const std::wstring& to) {
    return PairListed(NativePathOf(from), NativePathOf(to).c_str());
}

bool IsPendingRenameSource(const std::wstring& path) {
    return PairListed(NativePathOf(path), nullptr);
}

}  // namespace platform
