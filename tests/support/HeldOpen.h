#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

// A file held open by the test's own process, as the running product holds its files: shared
// with no one, or as the share mode says (a DOS program's deny-none open shares reading and
// writing).
class HeldOpen {
public:
    explicit HeldOpen(const std::string& path, DWORD share = 0)
        : file_(
              CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr)) {
        EXPECT_NE(file_, INVALID_HANDLE_VALUE) << path;
    }
    ~HeldOpen() { LetGo(); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    void LetGo() {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE file_;
};
