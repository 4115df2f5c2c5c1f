#include "engine/RunLog.h"

#include "platform/JoinedText.h"
#include "platform/SystemError.h"
#include "platform/SystemText.h"
#include "platform/Text1255.h"
#include "platform/ProcessFolders.h"

namespace {

const char kByteOrderMark[] = "\xef\xbb\xbf";

std::string TimeOfDay() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return platform::Joined({ZeroPadded(now.wHour, 2), ":", ZeroPadded(now.wMinute, 2), ":",
                             ZeroPadded(now.wSecond, 2), ".", ZeroPadded(now.wMilliseconds, 3),
                             " "});
}

HANDLE MadeLog(const std::string& path) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE)
        WriteFile(file, kByteOrderMark, sizeof kByteOrderMark - 1, &written, nullptr);
    return file;
}

// A path given by short names, which the program makes of names the code page cannot give, is
// followed by its long form.
std::wstring LongFormAfter(const std::wstring& path) {
    if (path.find(L'~') == std::wstring::npos) return std::wstring();
    wchar_t full[MAX_PATH + 1];
    const DWORD length = GetLongPathNameW(path.c_str(), full, MAX_PATH + 1);
    const std::wstring_view longForm(full, length > MAX_PATH ? 0 : length);
    if (longForm.empty() || longForm == path) return std::wstring();
    return platform::Joined({L" (", longForm, L")"});
}

std::wstring WideOf(const LogText& piece) {
    const bool system = piece.source == LogText::Source::System;
    std::wstring wide =
        platform::FromCodePage(system ? CP_ACP : platform::kWindows1255, piece.text);
    if (!piece.quoted) return wide;
    return platform::Joined({L"\"", wide, L"\"", system ? LongFormAfter(wide) : std::wstring()});
}

}  // namespace

std::string DefaultRunLogPath() { return platform::Joined({platform::TempFolder(), "update.log"}); }

std::string RunLogPath = DefaultRunLogPath();

LogText Quoted(std::string_view text) { return LogText(text, LogText::Source::Program, true); }

LogText QuotedPath(std::string_view path) { return LogText(path, LogText::Source::System, true); }

RunLog::RunLog(const std::string& path) : file_(MadeLog(path)) {
    if (file_ != INVALID_HANDLE_VALUE) return;
    const DWORD error = GetLastError();
    const std::string fallback = DefaultRunLogPath();
    if (fallback == path) return;
    file_ = MadeLog(fallback);
    Line({"log meant for ", QuotedPath(path), ", written here: error ", std::to_string(error), " "},
         platform::SystemErrorText(error));
}

RunLog::~RunLog() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

void RunLog::Line(std::initializer_list<LogText> pieces, std::wstring_view systemMessage) {
    if (file_ == INVALID_HANDLE_VALUE) return;
    std::wstring text;
    for (const LogText& piece : pieces) text += WideOf(piece);
    text.append(systemMessage.data(), systemMessage.size());
    const std::string line = platform::Joined({TimeOfDay(), platform::Utf8(text), "\r\n"});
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
