#include "platform/FileSearch.h"

#include "platform/JoinedText.h"
#include "platform/SystemText.h"

namespace platform {
namespace {

constexpr DWORD kVolumeLabel = 0x8;  // no longer named in the system's headers
constexpr DWORD kPassedOver = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | kVolumeLabel;

bool FitsPathLimit(const std::wstring& path) { return path.size() <= kMaxAnsiPathLength; }

// MS-DOS dates run from 1980 to 2107. Windows refuses the conversion outside them; Wine converts
// years after 2107 all the same, so the range is checked here as well.
bool HasDosTime(const FILETIME& time) {
    FILETIME local;
    WORD date, clock;
    SYSTEMTIME fields;
    return FileTimeToLocalFileTime(&time, &local) && FileTimeToDosDateTime(&local, &date, &clock) &&
           FileTimeToSystemTime(&local, &fields) && fields.wYear >= 1980 && fields.wYear <= 2107;
}

FindNextFileFunction findNextFile = FindNextFileW;

}  // namespace

void SetFindNextFileForTests(FindNextFileFunction function) {
    findNextFile = function ? function : FindNextFileW;
}

bool IsPassedOver(const WIN32_FIND_DATAW& entry) { return entry.dwFileAttributes & kPassedOver; }

void TurnOffNoMediumBoxes() {
    SetErrorMode(SetErrorMode(SEM_FAILCRITICALERRORS) | SEM_FAILCRITICALERRORS);
}

bool FileExists(const std::wstring& path) {
    if (!FitsPathLimit(path)) return false;
    WIN32_FIND_DATAW found;
    HANDLE handle = FindFirstFileW(path.c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE) return false;
    FindClose(handle);
    return !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           HasDosTime(found.ftLastWriteTime);
}

// The 8-bit functions widen the path in the system's code page and go on as the wide ones do,
// the limit counted in the characters widened.
bool FileExists(const std::string& path) { return FileExists(FromSystemCodePage(path)); }

FolderListing::FolderListing(const std::wstring& pattern) {
    if (FitsPathLimit(pattern)) handle_ = FindFirstFileW(pattern.c_str(), &entry_);
    atFirst_ = handle_ != INVALID_HANDLE_VALUE;
}

FolderListing::~FolderListing() { Close(); }

void FolderListing::Close() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

bool FolderListing::NextOfAny() {
    if (handle_ == INVALID_HANDLE_VALUE || stopped_) return false;
    if (atFirst_) {
        atFirst_ = false;
        return true;
    }
    if (findNextFile(handle_, &entry_)) return true;
    stopped_ = true;
    ended_ = GetLastError() == ERROR_NO_MORE_FILES;
    return false;
}

bool FolderListing::Next() {
    while (NextOfAny())
        if (!IsPassedOver(entry_)) return true;
    return false;
}

std::optional<FolderIdentity> IdentifyFolder(const std::wstring& path) {
    // "c:" names the drive's current folder; its root is "c:\".
    const std::wstring folder = path.size() == 2 && path[1] == L':' ? Joined({path, L"\\"}) : path;
    if (!FitsPathLimit(folder)) return std::nullopt;
    HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!known) return std::nullopt;
    return FolderIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

}  // namespace platform
