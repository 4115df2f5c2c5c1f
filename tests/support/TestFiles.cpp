#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace testfiles {
namespace {

// Wine maps a Windows path to its Unix one; tests use it to reach what Win32 cannot make.
std::string UnixPathOf(const std::string& path) {
    using ToUnix = char*(CDECL*)(const WCHAR*);
    auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) ADD_FAILURE() << "not running under Wine";
    std::wstring wide(path.begin(), path.end());
    char* unix = toUnix ? toUnix(wide.c_str()) : nullptr;
    std::string result = unix ? unix : "";
    if (unix) HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// Wine starts a Unix program for a \\?\unix\ path; its process handle does not follow it, so
// the caller waits for the effect instead.
void StartUnixProgram(const std::string& commandLine) {
    std::vector<char> command(commandLine.begin(), commandLine.end());
    command.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
        << commandLine;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

bool EntryExists(const std::string& path) {
    WIN32_FIND_DATAA found;
    HANDLE handle = FindFirstFileA(path.c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE) return false;
    FindClose(handle);
    return true;
}

}  // namespace

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(out) << "cannot write " << path;
    out << content;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void MakeFolders(const std::string& path) {
    for (size_t slash = path.find('\\', 3);; slash = path.find('\\', slash + 1)) {
        CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
        if (slash == std::string::npos) break;
    }
    DWORD attributes = GetFileAttributesA(path.c_str());
    ASSERT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        << "cannot make " << path;
}

void PlaceFile(const std::string& path, const std::string& content) {
    MakeFolders(path.substr(0, path.rfind('\\')));
    WriteFile(path, content);
}

void SetMarks(const std::string& path, DWORD attributes) {
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes)) << path;
}

void SetWriteYear(const std::string& path, int year) {
    SYSTEMTIME when = {};
    when.wYear = static_cast<WORD>(year);
    when.wMonth = 7;
    when.wDay = 1;
    when.wHour = 12;
    FILETIME time;
    ASSERT_TRUE(SystemTimeToFileTime(&when, &time));
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
}

void MakeFolderLink(const std::string& link, const std::string& target) {
    const std::string unixLink = UnixPathOf(link);
    const std::string unixTarget = UnixPathOf(target);
    ASSERT_FALSE(unixLink.empty() || unixTarget.empty());
    StartUnixProgram("\\\\?\\unix\\bin\\ln -s \"" + unixTarget + "\" \"" + unixLink + "\"");
    for (int waited = 0; waited < 10000 && !EntryExists(link); waited += 20) Sleep(20);
    ASSERT_TRUE(EntryExists(link)) << "no link at " << link;
}

void PlaceFileBeyondLimit(const std::string& folder, const std::string& tail) {
    const std::string done = folder + "\\placed.done";
    const std::string unixFolder = UnixPathOf(folder);
    const std::string unixDone = UnixPathOf(done);
    ASSERT_FALSE(unixFolder.empty() || unixDone.empty());
    const std::string file = unixFolder + "/" + tail;
    const std::string parent = file.substr(0, file.rfind('/'));
    const std::string script =
        "mkdir -p '" + parent + "' && : > '" + file + "' && : > '" + unixDone + "'";
    StartUnixProgram("\\\\?\\unix\\bin\\sh -c \"" + script + "\"");
    ASSERT_TRUE(WaitForFile(done)) << "could not place " << tail;
    DeleteFileA(done.c_str());
}

void ClearDrives() {
    std::string script;
    for (const char* drive : {"c:\\", "d:\\", "e:\\", "f:\\", "g:\\", "h:\\"}) {
        const std::string folder = UnixPathOf(drive);
        if (folder.empty()) continue;
        script +=
            "find '" + folder + "' -mindepth 1 -maxdepth 1 ! -name windows -exec rm -rf {} + ; ";
    }
    const std::string done = UnixPathOf("c:\\cleared.done");
    StartUnixProgram("\\\\?\\unix\\bin\\sh -c \"" + script + ": > '" + done + "'\"");
    ASSERT_TRUE(WaitForFile("c:\\cleared.done")) << "drives not cleared";
    DeleteFileA("c:\\cleared.done");
}

std::string FromUnix(const std::string& unixPath) {
    std::string path = "\\\\?\\unix" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::optional<std::string> WaitForFile(const std::string& path, DWORD timeoutMs) {
    for (DWORD waited = 0;; waited += 20) {
        if (auto content = ReadFile(path)) return content;
        if (waited >= timeoutMs) return std::nullopt;
        Sleep(20);
    }
}

}  // namespace testfiles
