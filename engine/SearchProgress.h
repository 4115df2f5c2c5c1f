#pragma once
#include <windows.h>

#include <atomic>
#include <string>

// Where the search is, handed from the searching thread to the thread that shows it, without a
// lock: the search fills it in only when asked (wanted), and the other thread reads it only
// once it is filled in (ready), so the two never touch it at once. The walk pays one look at a
// flag a folder; the copy of the folder's path is made at most every kIntervalMs.
class SearchProgress {
public:
    static constexpr DWORD kIntervalMs = 100;

    // On the searching thread: each folder walked, with the count on its drive so far.
    void FolderWalked(const std::wstring& folder, unsigned walkedOnDrive) {
        if (!wanted_.load(std::memory_order_acquire)) return;
        wanted_.store(false, std::memory_order_relaxed);
        folder_ = folder;
        walked_ = earlierDrives_ + walkedOnDrive;
        ready_.store(true, std::memory_order_release);
    }
    // On the searching thread, after a drive: its count.
    void DriveSearched(unsigned walked) { earlierDrives_ += walked; }

    // On the showing thread: the folder walked and the count of all drives so far, when there
    // is a new one and kIntervalMs have passed since the last; then asks for the next.
    bool Take(std::wstring& folder, unsigned& walked);

private:
    std::atomic<bool> wanted_{true};
    std::atomic<bool> ready_{false};
    std::wstring folder_;
    unsigned walked_ = 0;
    unsigned earlierDrives_ = 0;  // the searching thread's alone
    DWORD taken_ = GetTickCount() - kIntervalMs;
};
