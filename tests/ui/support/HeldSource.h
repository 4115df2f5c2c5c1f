#pragma once
#include <string>

// One of the update's files made a Unix FIFO whose writer sends its bytes only once the test
// lets it go: the copy that reads it stands in that step, its file beside the target made and
// empty, for as long as the test needs. Made after the update's files are placed.
class HeldSource {
public:
    HeldSource(const std::string& source, const std::string& target, size_t size);
    ~HeldSource();
    HeldSource(const HeldSource&) = delete;
    HeldSource& operator=(const HeldSource&) = delete;

    // True once the copy has begun: the file beside the target, or the target, is there.
    bool CopyBegan() const;
    // The writer sends the bytes and ends, so that the copy can end.
    void Release();
    // The bytes the copy has written so far, beside the target or in it.
    size_t BytesIn() const;

private:
    std::string target_;
    std::string releaseMark_;  // Windows path of the file that lets the writer go
    std::string writerId_;     // Windows path of the file holding the writer's process id
    bool released_ = false;
};

// True when the file is there (a copy's target or the file beside it).
bool FileIsThere(const std::string& path);
