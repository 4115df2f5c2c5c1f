#include "engine/RunLog.h"

#include <algorithm>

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

std::wstring WideOf(const LogText& piece) {
    const bool system = piece.source == LogText::Source::System;
    std::wstring wide =
        platform::FromCodePage(system ? CP_ACP : platform::kWindows1255, piece.text);
    return piece.quoted ? platform::Joined({L"\"", wide, L"\""}) : wide;
}

enum class Device { None, Nul, Other };

// By the name, never by opening it: a printer or a port can block at its open or at each
// write. A device name stands for the device with an extension too, and in any folder.
Device DeviceNamed(const std::string& path) {
    if (path.rfind("\\\\.\\", 0) == 0) return Device::Other;
    std::string name = path;
    while (!name.empty() && name.back() == ':') name.pop_back();
    const size_t folder = name.find_last_of("\\/:");
    if (folder != std::string::npos) name.erase(0, folder + 1);
    name.erase(std::min(name.find('.'), name.size()));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    CharUpperBuffA(&name[0], static_cast<DWORD>(name.size()));
    if (name == "NUL") return Device::Nul;
    if (name == "CON" || name == "PRN" || name == "AUX") return Device::Other;
    const bool numbered = name.size() == 4 && name[3] >= '1' && name[3] <= '9';
    if (numbered && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0))
        return Device::Other;
    return Device::None;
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
        Line({"log meant for ", QuotedPath(path), ", written here: a device, not a file"});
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
