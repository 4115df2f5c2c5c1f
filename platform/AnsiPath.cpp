#include "platform/AnsiPath.h"

#include <cwchar>

#include "platform/SystemText.h"

namespace platform {
namespace {

ShortPathFunction shortPath = GetShortPathNameW;

size_t ComponentLength(const wchar_t* component) {
    size_t length = 0;
    while (component[length] && component[length] != L'\\') ++length;
    return length;
}

bool Converts(std::wstring_view text) {
    bool lost = false;
    InSystemCodePage(text, &lost);
    return !lost;
}

}  // namespace

void SetShortPathForTests(ShortPathFunction function) {
    shortPath = function ? function : GetShortPathNameW;
}

// Short names are made in the OEM code page, which may hold letters the system's code page
// lacks: an alias is checked like any other name, in the path as a whole at the end.
std::string AnsiPath(std::wstring_view path) {
    bool lost = false;
    std::string converted = InSystemCodePage(path, &lost);
    if (!lost) return converted;
    wchar_t whole[MAX_PATH + 1], aliases[MAX_PATH + 1], mixed[2 * MAX_PATH + 2];
    if (path.size() > MAX_PATH) return std::string();
    whole[path.copy(whole, MAX_PATH)] = L'\0';
    const DWORD length = shortPath(whole, aliases, MAX_PATH + 1);
    if (!length || length > MAX_PATH) return std::string();

    // The two paths name the same folders one by one: each by its long name where that converts.
    const wchar_t* name = whole;
    const wchar_t* alias = aliases;
    wchar_t* out = mixed;
    for (;;) {
        const size_t nameLength = ComponentLength(name);
        const size_t aliasLength = ComponentLength(alias);
        const bool longConverts = Converts({name, nameLength});
        const size_t count = longConverts ? nameLength : aliasLength;
        out = std::wmemcpy(out, longConverts ? name : alias, count) + count;
        if (!name[nameLength] || !alias[aliasLength]) {
            if (name[nameLength] || alias[aliasLength]) return std::string();
            break;
        }
        *out++ = L'\\';
        name += nameLength + 1;
        alias += aliasLength + 1;
    }
    converted = InSystemCodePage({mixed, static_cast<size_t>(out - mixed)}, &lost);
    return lost ? std::string() : converted;
}

std::string AnsiPathOrLossy(std::wstring_view path) {
    const std::string ansi = AnsiPath(path);
    return ansi.empty() ? InSystemCodePage(path) : ansi;
}

}  // namespace platform
