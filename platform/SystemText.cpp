#include "platform/SystemText.h"

#include <windows.h>

namespace platform {

std::wstring FromCodePage(unsigned codePage, std::string_view text) {
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, &wide[0], length);
    return wide;
}

std::wstring FromSystemCodePage(std::string_view text) { return FromCodePage(CP_ACP, text); }

std::wstring FromUtf8(std::string_view text) { return FromCodePage(CP_UTF8, text); }

std::string Utf8(std::wstring_view text) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, &utf8[0], length, nullptr, nullptr);
    return utf8;
}

// On the UTF-8 code page the system takes neither the flag against near matches nor the
// question whether the default character was used; every valid text converts exactly there, and
// an invalid one (a lone surrogate) fails.
std::string InSystemCodePage(std::wstring_view text, bool* lost) {
    if (lost) *lost = false;
    if (text.empty()) return std::string();
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL defaultUsed = FALSE;
    BOOL* const askDefaultUsed = utf8 ? nullptr : &defaultUsed;
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_ACP, flags, text.data(), size, nullptr, 0, nullptr, askDefaultUsed);
    std::string converted(length, '\0');
    if (length)
        WideCharToMultiByte(CP_ACP, flags, text.data(), size, &converted[0], length, nullptr,
                            askDefaultUsed);
    // Back and forth must give the same characters: a code page of several bytes a character
    // can take one it does not hold without telling.
    if (lost) *lost = !length || defaultUsed || FromSystemCodePage(converted) != text;
    return converted;
}

}  // namespace platform
