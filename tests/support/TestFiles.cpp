/*
 * Makes, reads, marks and removes the files that tests work on, partly through Windows calls and
 * partly through shell scripts. For the scripts, a Windows path is first turned into its Linux
 * path and quoted, then run to its end. A script's exit status does not come back, so several
 * helpers look at the result afterwards. A failed ASSERT leaves only the helper it stands in: the
 * calling code goes on, with the failure recorded.
 */
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/UnixCommand.h"

namespace testfiles {
namespace {

using unixcommand::Quoted;
using unixcommand::UnixPathOf;

// True for a folder as well as a file; the find handle is needed only to learn that the name is
// listed.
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
    // An empty file gives an empty string; only one that cannot be opened gives nullopt.
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void MakeFolders(const std::string& path) {
    // The search starts past the drive's "c:\". For "c:\a\b" it makes "c:\a", then finds no
    // further backslash, so substr takes the whole path and the loop ends after making "c:\a\b".
    for (size_t slash = path.find('\\', 3);; slash = path.find('\\', slash + 1)) {
        CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
        if (slash == std::string::npos) break;
    }
    // CreateDirectoryA also fails for a folder that exists, so its results are passed over and
    // only the final state counts.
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
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened here, only a file.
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
    unixcommand::Run("ln -s " + Quoted(unixTarget) + " " + Quoted(unixLink));
    ASSERT_TRUE(EntryExists(link)) << "no link at " << link;
}

void MakeEndlessWalk(const std::string& folder) {
    MakeFolders(folder);
    const std::string unixFolder = UnixPathOf(folder);
    ASSERT_FALSE(unixFolder.empty());
    // Link targets are relative to the folder holding the link: 0\a leads to 1, and 0\a\b to 2.
    // Folder 30 is made apart from the loop because the links in 29 lead to it.
    unixcommand::Run("cd " + Quoted(unixFolder) +
                     " && mkdir 30 && for level in $(seq 0 29); do mkdir $level &&"
                     " ln -s ../$((level + 1)) $level/a && ln -s ../$((level + 1)) $level/b;"
                     " done");
    ASSERT_TRUE(EntryExists(folder + "\\0\\a\\b")) << "no walk in " << folder;
}

void RemoveTree(const std::string& folder) {
    const std::string unixFolder = UnixPathOf(folder);
    ASSERT_FALSE(unixFolder.empty());
    unixcommand::Run("rm -rf " + Quoted(unixFolder));
    EXPECT_FALSE(EntryExists(folder)) << folder << " is still there";
}

void PlaceFileBeyondLimit(const std::string& folder, const std::string& tail) {
    const std::string unixFolder = UnixPathOf(folder);
    ASSERT_FALSE(unixFolder.empty());
    // The tail is joined to a Linux path, so its separators must be forward slashes. The added "/"
    // means rfind finds one even for a bare file name.
    const std::string file = unixFolder + "/" + tail;
    unixcommand::Run("mkdir -p " + Quoted(file.substr(0, file.rfind('/'))) + " && : > " +
                     Quoted(file));
}

void ClearDrives() {
    // The no-op gives each drive's part a command to follow its ";" and leaves a valid script when
    // no drive has a path.
    std::string script = ":";
    for (const char* drive : {"c:\\", "d:\\", "e:\\", "f:\\", "g:\\", "h:\\"}) {
        const std::string folder = UnixPathOf(drive);
        // The name "windows" is spared at the top of each drive, and -mindepth 1 spares the
        // drive's own folder. On c: this matters to Run itself, whose end-of-script file lies in
        // c:\windows\temp.
        if (!folder.empty())
            script += "; find " + Quoted(folder) +
                      " -mindepth 1 -maxdepth 1 ! -name windows -exec rm -rf {} +";
    }
    unixcommand::Run(script);
}

std::string BuildFile(const char* unixPath) {
    const std::wstring path = unixcommand::WindowsPathOf(unixPath);
    // Narrows character by character, which keeps the path intact only while it is plain ASCII.
    return std::string(path.begin(), path.end());
}

std::optional<std::string> WaitForFile(const std::string& path, DWORD timeoutMs) {
    for (DWORD waited = 0;; waited += 20) {
        // Tests the optional, not the text, so an empty file ends the wait too.
        if (auto content = ReadFile(path)) return content;
        if (waited >= timeoutMs) return std::nullopt;
        Sleep(20);
    }
}

}  // namespace testfiles

namespace testfiles {

std::vector<std::string> FilesBeside(const std::string& target) {
    std::vector<std::string> found;
    WIN32_FIND_DATAA entry;
    HANDLE listing = FindFirstFileA((target + ".updating*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return found;
    // The listing gives bare names, so the folder is put back in front: "c:\a\q" gives "c:\a\",
    // the + 1 keeping the backslash.
    const std::string folder = target.substr(0, target.find_last_of('\\') + 1);
    do {
        found.push_back(folder + entry.cFileName);
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
    return found;
}

Unwritable::Unwritable(const std::string& path) : path_(path) {
    const std::string unix = unixcommand::Quoted(unixcommand::UnixPathOf(path));
    // -d shows a folder's own marks instead of its contents, and cut drops the path, where a
    // letter "i" would pass for the mark. If chattr fails, lsattr does not run and the output has
    // no mark to find.
    const std::string marks =
        unixcommand::Output("chattr +i " + unix + " && lsattr -d " + unix + " | cut -d' ' -f1");
    EXPECT_NE(marks.find("i"), std::string::npos)
        << "the file system refuses the immutable mark (chattr +i): " << path;
}

Unwritable::~Unwritable() { AllowWriting(path_); }

// Errors are ignored, so the mark may be lifted early by a test and once more by the destructor,
// or after the file has gone.
void AllowWriting(const std::string& path) {
    unixcommand::Run("chattr -i " + unixcommand::Quoted(unixcommand::UnixPathOf(path)) +
                     " 2>/dev/null || true");
}

std::optional<std::string> FileBeside(const std::string& target) {
    const std::vector<std::string> found = FilesBeside(target);
    if (found.empty()) return std::nullopt;
    return found.front();
}

}  // namespace testfiles
