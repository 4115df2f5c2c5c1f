#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace platform {

// The 8-bit file functions take paths of at most this many characters; a longer path fails
// here as it does on Windows, also where the system underneath would take it. The wide
// functions, given no "\\?\" prefix, stop at the same length.
constexpr size_t kMaxAnsiPathLength = MAX_PATH - 1;

// Probing a drive without a medium (a card reader, an empty CD drive) can make the system ask
// for one in a box of its own; this turns such boxes off for the whole process, so that the
// probe simply fails.
void TurnOffNoMediumBoxes();

// True when the exact path names a file (not a folder) whose last-write time, in local time,
// has an MS-DOS date and time. No other mark of the entry matters.
bool FileExists(const std::wstring& path);
// The same for a path in the system's code page, as the 8-bit functions take it.
bool FileExists(const std::string& path);

// True for an entry that a listing passes over: marked hidden, system or volume label.
bool IsPassedOver(const WIN32_FIND_DATAW& entry);

// The entries that match a wildcard pattern, in the order the file system reports them, by
// their names as they are, whatever letters they hold. Closed when it goes.
class FolderListing {
public:
    explicit FolderListing(const std::wstring& pattern);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // Moves to the next entry that is not passed over; false once none is left or the listing
    // did not open.
    bool Next();
    // Moves to the next entry, whatever its marks.
    bool NextOfAny();
    // True from a successful open until Close(), whatever came after.
    bool Opened() const { return handle_ != INVALID_HANDLE_VALUE; }
    // True once the listing has given its last entry; false while it goes on, when it did not
    // open, and when the system failed it part way (an error other than "no more files").
    bool Ended() const { return ended_; }
    const WIN32_FIND_DATAW& Entry() const { return entry_; }
    void Close();

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool atFirst_ = false;
    bool stopped_ = false;
    bool ended_ = false;
    WIN32_FIND_DATAW entry_;
};

// The call that gives a listing's next entry, FindNextFileW unless a test sets another: a
// listing that the system fails part way (a folder that goes away, a network drive that drops)
// is not something a test can bring about on demand. nullptr sets FindNextFileW again.
using FindNextFileFunction = BOOL(WINAPI*)(HANDLE, WIN32_FIND_DATAW*);
void SetFindNextFileForTests(FindNextFileFunction function);

// What tells two paths to the same folder apart from paths to different ones.
struct FolderIdentity {
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
    bool operator==(const FolderIdentity& other) const {
        return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
    }
};

// The identity of the folder a path leads to, following links; none when it cannot be opened.
std::optional<FolderIdentity> IdentifyFolder(const std::wstring& path);

}  // namespace platform
