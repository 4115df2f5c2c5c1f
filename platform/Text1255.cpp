#include "platform/Text1255.h"

#include <windows.h>

namespace platform {

namespace {
constexpr UINT kHebrewCodePage = 1255;
}

std::wstring FromWindows1255(const std::string& text) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(kHebrewCodePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(kHebrewCodePage, 0, text.data(), size, &wide[0], length);
    return wide;
}

}  // namespace platform
