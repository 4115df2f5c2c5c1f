// Watches the session's windows for one that the demo does not expect (a box of any kind) and
// writes what each such window shows, as a person would read it off the screen:
//   unexpected_windows --ready=FILE --report=FILE CLASS...
// CLASS... are the window classes the demo's script goes through. Every 100 ms it looks at the
// visible top-level windows of the desktop; each one of another class is described in REPORT:
// its class, the program it belongs to, its caption, its texts a line each and its buttons,
// in UTF-8. The report is written whole under another name and then takes its own, so a reader
// never sees half of it. READY is written once the first look has been taken. It runs until it
// is ended from outside, or READY is deleted.
#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Options {
    std::wstring ready;
    std::wstring report;
    std::vector<std::wstring> expected;
};

bool TakeOption(const wchar_t* argument, const wchar_t* name, std::wstring& value) {
    const size_t length = lstrlenW(name);
    if (wcsncmp(argument, name, length) != 0) return false;
    value = argument + length;
    return true;
}

bool ReadOptions(int count, wchar_t** arguments, Options& options) {
    for (int at = 1; at < count; ++at) {
        if (TakeOption(arguments[at], L"--ready=", options.ready)) continue;
        if (TakeOption(arguments[at], L"--report=", options.report)) continue;
        options.expected.push_back(arguments[at]);
    }
    return !options.ready.empty() && !options.report.empty();
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], size,
                        nullptr, nullptr);
    return utf8;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// Asked of the window's own thread, which answers from within a box's modal loop too; a thread
// that does not answer within a second gives no text rather than stopping the watch.
std::wstring TextOf(HWND window) {
    std::vector<wchar_t> text(8192, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]),
                             SMTO_ABORTIFHUNG, 1000, &copied))
        return std::wstring();
    return std::wstring(&text[0]);
}

std::wstring ProgramOf(DWORD processId) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return L"?";
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    std::wstring name = L"?";
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == processId) {
            name = entry.szExeFile;
            break;
        }
    CloseHandle(snapshot);
    return name;
}

BOOL CALLBACK AddWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> ShownTopLevelWindows() {
    std::vector<HWND> all;
    EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&all));
    std::vector<HWND> shown;
    for (HWND window : all)
        if (IsWindowVisible(window)) shown.push_back(window);
    return shown;
}

// A text of several lines gives a line of the report each, the empty ones left out.
void AddLines(std::string& description, const char* label, const std::wstring& text) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (!line.empty()) description += std::string("  ") + label + ": " + Utf8(line) + "\n";
        start = end + 1;
    }
}

std::string Describe(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    std::string description =
        "window of class " + Utf8(ClassOf(window)) + " of " + Utf8(ProgramOf(processId)) + "\n";
    description += "  caption: " + Utf8(TextOf(window)) + "\n";
    std::vector<HWND> children;
    EnumChildWindows(window, AddWindow, reinterpret_cast<LPARAM>(&children));
    std::string buttons;
    for (HWND child : children) {
        if (!IsWindowVisible(child)) continue;
        const std::wstring text = TextOf(child);
        if (text.empty()) continue;
        if (!lstrcmpiW(ClassOf(child).c_str(), L"Button"))
            buttons += (buttons.empty() ? "" : " | ") + Utf8(text);
        else
            AddLines(description, "text", text);
    }
    if (!buttons.empty()) description += "  buttons: " + buttons + "\n";
    return description;
}

bool WriteWhole(const std::wstring& path, const std::string& content) {
    const std::wstring partial = path + L".part";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    return wrote && MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    Options options;
    if (!arguments || !ReadOptions(count, arguments, options)) return 2;

    std::vector<HWND> described;
    std::string report;
    bool ready = false;
    for (;;) {
        for (HWND window : ShownTopLevelWindows()) {
            const std::wstring name = ClassOf(window);
            if (std::find(options.expected.begin(), options.expected.end(), name) !=
                    options.expected.end() ||
                std::find(described.begin(), described.end(), window) != described.end())
                continue;
            described.push_back(window);
            report += Describe(window);
            if (!WriteWhole(options.report, report)) return 1;
        }
        if (!ready && !WriteWhole(options.ready, std::to_string(GetCurrentProcessId()) + "\n"))
            return 1;
        ready = true;
        if (!Exists(options.ready)) return 0;
        Sleep(100);
    }
}
