#include "tests/support/UnixCommand.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace unixcommand {
namespace {

template <typename Function>
Function WineFunction(const char* name) {
    // Through void*: a FARPROC does not convert to another function type without a warning.
    void* function =
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name));
    return reinterpret_cast<Function>(function);
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Each script reports its end by a file of its own, in the prefix's own temporary folder: the
// tests' drives may be emptied by the very script.
std::string NextScratchFile(const char* ending) {
    static int count = 0;
    return "c:\\windows\\temp\\unix-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++count) + ending;
}

}  // namespace

std::string UnixPathOf(const std::string& windowsPath) {
    using ToUnix = char*(CDECL*)(const WCHAR*);
    auto toUnix = WineFunction<ToUnix>("wine_get_unix_file_name");
    if (!toUnix) {
        ADD_FAILURE() << "not running under Wine";
        return "";
    }
    std::wstring wide(windowsPath.begin(), windowsPath.end());
    char* unix = toUnix(wide.c_str());
    std::string result = unix ? unix : "";
    if (unix) HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

std::wstring WindowsPathOf(const std::string& unixPath) {
    using ToWindows = WCHAR*(CDECL*)(const char*);
    auto toWindows = WineFunction<ToWindows>("wine_get_dos_file_name");
    if (!toWindows) {
        ADD_FAILURE() << "not running under Wine";
        return L"";
    }
    WCHAR* windows = toWindows(unixPath.c_str());
    std::wstring result = windows ? windows : L"";
    if (windows) HeapFree(GetProcessHeap(), 0, windows);
    return result;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

void Run(const std::string& script) {
    const std::string done = NextScratchFile(".done");
    const std::string unixDone = UnixPathOf(done);
    ASSERT_FALSE(unixDone.empty());
    // Wine starts a Unix program for a \\?\unix\ path, but its process handle does not follow
    // the program: the script's last act, making the file, tells that it has ended.
    std::string commandLine =
        "\\\\?\\unix\\bin\\sh -c \"" + script + "; : > " + Quoted(unixDone) + "\"";
    std::vector<char> command(commandLine.begin(), commandLine.end());
    command.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
        << script;
    // For a Unix program Wine gives no process handle and leaves in the thread handle whatever
    // its stack held, which can be one of this process's own handles: closing it closed the
    // test program's thread handle, or another handle a test still used.
    if (process.hProcess) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    for (int waited = 0; !FileExists(done); waited += 10) {
        ASSERT_LT(waited, 20000) << "did not end: " << script;
        Sleep(10);
    }
    DeleteFileA(done.c_str());
}

std::string Output(const std::string& script) {
    const std::string output = NextScratchFile(".out");
    const std::string unixOutput = UnixPathOf(output);
    if (unixOutput.empty()) return "";
    Run("{ " + script + "; } > " + Quoted(unixOutput));
    std::string text;
    HANDLE file = CreateFileA(output.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
            text.append(buffer, got);
        CloseHandle(file);
    }
    DeleteFileA(output.c_str());
    return text;
}

}  // namespace unixcommand
