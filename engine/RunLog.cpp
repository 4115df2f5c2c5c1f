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

enum class Device { None, Nul, Other };

// By the name, never by opening it: a printer or a port can block at its open or at each
// write. A device name stands for the device with an extension too, and in any folder.
Device DeviceNamed(const std::string& path) {
    if (path.size() > 4 && path[0] == '\\' && path[1] == '\\' && path[2] == '.')
        return Device::Other;
    // The name: after the last folder, before its extension, blanks and a colon.
    const char* name = path.c_str();
    for (const char* at = name; *at; ++at)
        if ((*at == '\\' || *at == '/' || *at == ':') && at[1] && at[1] != ':') name = at + 1;
    char bare[5] = "";
    size_t length = 0;
    for (; name[length] && name[length] != '.' && name[length] != ' ' && name[length] != ':';
         ++length) {
        if (length >= 4) return Device::None;
        bare[length] = name[length];
    }
    if (!lstrcmpiA(bare, "NUL")) return Device::Nul;
    for (const char* device : {"CON", "PRN", "AUX"})
        if (!lstrcmpiA(bare, device)) return Device::Other;
    const bool numbered = length == 4 && bare[3] >= '1' && bare[3] <= '9';
    bare[3] = 0;
    return numbered && (!lstrcmpiA(bare, "COM") || !lstrcmpiA(bare, "LPT")) ? Device::Other
                                                                            : Device::None;
}

}  // namespace

std::string DefaultRunLogPath() { return platform::Joined({platform::TempFolder(), "update.log"}); }

std::string RunLogPath = DefaultRunLogPath();

LogText Quoted(std::string_view text) { return LogText(text, LogText::Source::Program, true); }

LogText QuotedPath(std::string_view path) { return LogText(path, LogText::Source::System, true); }

// NUL is an administrator asking for no log; another device takes the fallback, as a folder
// does.
RunLog::RunLog(const std::string& path) {
    const Device device = DeviceNamed(path);
    if (device == Device::Nul) return;
    if (device == Device::None) file_ = MadeLog(path);
    if (file_ != INVALID_HANDLE_VALUE) return;
    const DWORD error = GetLastError();
    const std::string fallback = DefaultRunLogPath();
    if (fallback == path) return;
    file_ = MadeLog(fallback);
    if (device == Device::Other) {
        Line({"log meant for ", QuotedPath(path), ", written here: a device"});
        return;
    }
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

Decimal::Decimal(unsigned long value) : first_(sizeof digits_) {
    do {
        digits_[--first_] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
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
