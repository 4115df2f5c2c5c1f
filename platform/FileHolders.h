#pragma once
#include <windows.h>

#include <string>

namespace platform {

// A program that has a file open: its name as the Restart Manager gives it (cut to fit), and
// its process.
struct FileHolder {
    wchar_t name[64];
    DWORD processId;
};

// A handful: the product and its report server, and a few more.
struct FileHolders {
    UINT count = 0;
    FileHolder listed[8];
};

// The programs on this PC that hold the file (a long or a full path), from the Restart Manager
// in the system folder (Windows Vista and later). None where it is missing or fails.
FileHolders HoldersOf(const std::wstring& path);

}  // namespace platform
