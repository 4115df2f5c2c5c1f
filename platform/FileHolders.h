#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace platform {

// A program that has a file open: its name as the Restart Manager gives it, and its process.
struct FileHolder {
    std::wstring name;
    DWORD processId;
};

// The programs on this PC that hold the file (a long or a full path), from the Restart Manager
// in the system folder (Windows Vista and later). None where it is missing or fails.
std::vector<FileHolder> HoldersOf(const std::wstring& path);

}  // namespace platform
