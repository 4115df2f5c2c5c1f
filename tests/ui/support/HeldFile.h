#pragma once
#include <windows.h>

#include <string>

// A file held open and shared with no one by a program of its own (tests/fixtures/file_holder),
// as the running product or its report server holds its files: a copy onto it fails until the
// holder lets go.
class HeldFile {
public:
    explicit HeldFile(const std::string& path);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // True once the holder has the file open.
    bool Held() const { return held_; }
    // The holder closes the file and ends.
    void LetGo();

private:
    HANDLE heldEvent_ = nullptr;
    HANDLE releaseEvent_ = nullptr;
    PROCESS_INFORMATION holder_ = {};
    bool held_ = false;
};
