#pragma once
#include <windows.h>

#include <string>

namespace ansitext {

// An 8-bit text of the system's code page, as the wide functions take it.
inline std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                                    static_cast<int>(wide.size())));
    return wide;
}

}  // namespace ansitext
