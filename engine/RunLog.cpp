#include "engine/RunLog.h"

#include "platform/JoinedText.h"
#include "platform/Text1255.h"

namespace {

const char kByteOrderMark[] = "\xef\xbb\xbf";

std::string DefaultRunLogPath() {
    char folder[MAX_PATH + 1] = "";
    const DWORD length = GetTempPathA(sizeof folder, folder);
    return std::string(folder, length > MAX_PATH ? 0 : length) + "update.log";
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, &utf8[0], length, nullptr, nullptr);
    return utf8;
}

std::string TimeOfDay() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return platform::Joined({ZeroPadded(now.wHour, 2), ":", ZeroPadded(now.wMinute, 2), ":",
                             ZeroPadded(now.wSecond, 2), ".", ZeroPadded(now.wMilliseconds, 3),
                             " "});
}

}  // namespace

std::string RunLogPath = DefaultRunLogPath();

RunLog::RunLog(const std::string& path)
    : file_(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr)) {
    DWORD written = 0;
    if (file_ != INVALID_HANDLE_VALUE)
        WriteFile(file_, kByteOrderMark, sizeof kByteOrderMark - 1, &written, nullptr);
}

RunLog::~RunLog() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

void RunLog::Line(std::initializer_list<std::string_view> pieces, std::wstring_view systemMessage) {
    if (file_ == INVALID_HANDLE_VALUE) return;
    std::wstring text = platform::FromWindows1255(platform::Joined(pieces));
    text.append(systemMessage.data(), systemMessage.size());
    const std::string line = platform::Joined({TimeOfDay(), Utf8(text), "\r\n"});
    DWORD written = 0;
    WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// Written out by hand: the library's formatted printing brings its whole printf with it.
std::string ZeroPadded(unsigned value, std::size_t width) {
    char digits[24];
    char* const end = digits + sizeof digits;
    char* first = end;
    do {
        *--first = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (first > digits && (value || static_cast<std::size_t>(end - first) < width));
    return std::string(first, end);
}

std::string Quoted(std::string_view text) { return platform::Joined({"\"", text, "\""}); }
