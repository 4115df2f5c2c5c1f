#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// Real files on the drives the test run maps for each test program.
namespace testfiles {

void WriteFile(const std::string& path, const std::string& content);
std::optional<std::string> ReadFile(const std::string& path);

// Creates the folder and every missing folder above it.
void MakeFolders(const std::string& path);

// Creates the file, and the folders above it, with the given content.
void PlaceFile(const std::string& path, const std::string& content = "x");

void SetMarks(const std::string& path, DWORD attributes);

// Sets the last-write time to noon, 1 July of the year, in universal time.
void SetWriteYear(const std::string& path, int year);

// Makes link a symbolic link to the folder target, as the system underneath sees it.
void MakeFolderLink(const std::string& link, const std::string& target);
// The same to a file: Wine shows such a link as the file it leads to, by name and by handle.
inline void MakeFileLink(const std::string& link, const std::string& target) {
    MakeFolderLink(link, target);
}

// Makes the folder a walk that never ends in practice, though no link in it leads back into the
// path walked: each of 30 levels holds two links to the next, so 2^30 paths lead to the last.
void MakeEndlessWalk(const std::string& folder);

// Removes the folder and all in it, links included (not what they lead to), by Unix means.
void RemoveTree(const std::string& folder);

// Creates folder\tail, and the folders in tail, as a file of its own, by Unix means: tail
// ("a/b/qmx.exe") may reach beyond what the 8-bit file functions can name.
void PlaceFileBeyondLimit(const std::string& folder, const std::string& tail);

// Empties drives c: to h: (c: keeps the system's windows folder), links and all.
void ClearDrives();

// The Windows path of a file of the build, such as a program, given by its Linux path.
std::string BuildFile(const char* unixPath);

// The files the update writes beside the target before they take its name (target + ".updating"
// and what follows), as full paths, in the order the folder lists them.
std::vector<std::string> FilesBeside(const std::string& target);
// The first of them, or none.
std::optional<std::string> FileBeside(const std::string& target);

// A file or folder that no process of the test may write, as one an access list refuses on
// Windows: Wine keeps no access list, and no Unix mode refuses the tests, which run as root;
// the file system's immutable mark refuses even root. Lifted when it goes.
class Unwritable {
public:
    explicit Unwritable(const std::string& path);
    ~Unwritable();
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

private:
    std::string path_;
};
// Lifts that mark, as an administrator's write would not meet it.
void AllowWriting(const std::string& path);

// Waits up to timeoutMs for the file to appear and returns its content.
std::optional<std::string> WaitForFile(const std::string& path, DWORD timeoutMs = 10000);

}  // namespace testfiles
