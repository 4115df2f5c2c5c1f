#include "platform/AnsiPath.h"

#include "platform/FileSearch.h"
#include "platform/SystemText.h"

namespace platform {
namespace {

ShortPathFunction shortPath = GetShortPathNameW;

std::optional<std::string> Exactly(std::wstring_view text) {
    bool lost = false;
    std::string converted = InSystemCodePage(text, &lost);
    if (lost) return std::nullopt;
    return converted;
}

// The short alias of the path's last component, in the system's code page. Short names are
// made in the OEM code page, which may hold letters the system's code page lacks: the alias
// is checked like any other name.
std::optional<std::string> ShortAlias(const std::wstring& path) {
    wchar_t shortened[MAX_PATH + 1];
    const DWORD length = shortPath(path.c_str(), shortened, MAX_PATH + 1);
    if (!length || length > MAX_PATH) return std::nullopt;
    const std::wstring_view whole(shortened, length);
    return Exactly(whole.substr(whole.find_last_of(L'\\') + 1));
}

}  // namespace

void SetShortPathForTests(ShortPathFunction function) {
    shortPath = function ? function : GetShortPathNameW;
}

std::optional<std::string> AnsiPath(std::wstring_view path) {
    if (auto whole = Exactly(path)) return whole;
    std::string ansi;
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find(L'\\', start), path.size());
        auto component = Exactly(path.substr(start, end - start));
        if (!component) component = ShortAlias(std::wstring(path.substr(0, end)));
        if (!component) return std::nullopt;
        ansi += *component;
        if (end < path.size()) ansi += '\\';
        start = end + 1;
    }
    return ansi;
}

std::string AnsiPathOrLossy(std::wstring_view path) {
    if (auto ansi = AnsiPath(path)) return *ansi;
    return InSystemCodePage(path);
}

}  // namespace platform
