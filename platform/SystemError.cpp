/*
 * Fetches the system's message into a fixed buffer and trims its end; a failed lookup returns
 * length 0, hence an empty string.
 */
#include "platform/SystemError.h"

namespace platform {

std::wstring SystemErrorText(DWORD error) {
    wchar_t text[512] = L"";
    // IGNORE_INSERTS keeps marks such as %1 as they are, since no arguments are passed to fill
    // them.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, text, sizeof text / sizeof *text, nullptr);
    std::wstring message(text, length);
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return message;
}

}  // namespace platform
