#include "engine/boundary/HeldFolder.h"

#include <utility>

#include "platform/FileByHandle.h"
#include "platform/JoinedText.h"
#include "platform/KeptSecurity.h"
#include "platform/OpenFile.h"
#include "platform/PendingRenames.h"
#include "platform/RandomBytes.h"

namespace {

constexpr DWORD kFolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | READ_CONTROL | FILE_READ_ATTRIBUTES;
constexpr DWORD kOpenAsItIs = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kKeptMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
constexpr DWORD kNewFileAccess = GENERIC_WRITE | READ_CONTROL | WRITE_DAC | WRITE_OWNER | DELETE |
                                 FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;
// Names nobody can foretell collide only by chance, or with a name somebody planted: a few
// tries are plenty.
constexpr int kBesideNameTries = 8;
constexpr size_t kRandomBytes = 8;

bool SameName(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                          b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

bool EndsInBackslash(const std::wstring& path) { return !path.empty() && path.back() == L'\\'; }

std::wstring WithBackslash(const std::wstring& path) {
    return EndsInBackslash(path) ? path : platform::Joined({path, L"\\"});
}

// A junction, a symbolic link or a mount point, or a reparse point whose kind cannot be told.
// Other reparse points (compressed, deduplicated or cloud files) are files and folders like
// any other.
bool IsLinkOrMountPoint(HANDLE object, const std::wstring& path) {
    const DWORD marks = platform::MarksOf(object);
    if (marks == INVALID_FILE_ATTRIBUTES) return true;
    if (!(marks & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // Wine follows a link to a folder even when asked not to, and shows it by its name.
        const DWORD byName = GetFileAttributesW(path.c_str());
        return byName == INVALID_FILE_ATTRIBUTES || (byName & FILE_ATTRIBUTE_REPARSE_POINT);
    }
    DWORD tag = 0;
    return !platform::ReparseTagOf(object, tag) || tag == IO_REPARSE_TAG_MOUNT_POINT ||
           tag == IO_REPARSE_TAG_SYMLINK;
}

std::wstring RandomLetters() {
    unsigned char bytes[kRandomBytes];
    platform::RandomBytes(bytes, sizeof bytes);
    const wchar_t digits[] = L"0123456789abcdef";
    std::wstring letters;
    for (unsigned char byte : bytes) {
        letters += digits[byte >> 4];
        letters += digits[byte & 15];
    }
    return letters;
}

bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

FileBeside::FileBeside(FileBeside&& other) noexcept
    : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)), name_(std::move(other.name_)) {}

FileBeside& FileBeside::operator=(FileBeside&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        name_ = std::move(other.name_);
    }
    return *this;
}

void FileBeside::Close() {
    if (IsOpen()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

HeldFolder::~HeldFolder() { Release(); }

void HeldFolder::Release() {
    for (HANDLE folder : folders_) CloseHandle(folder);
    folders_.clear();
    prefix_.clear();
    finalPrefix_.clear();
}

// A link on the path that may stand there is held where it leads: that folder is the one the
// path reaches.
DWORD HeldFolder::HoldOne(const std::wstring& path, bool root, bool linksAllowed) {
    // A drive's root is never renamed: its sharing keeps nothing out.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (root ? FILE_SHARE_DELETE : 0);
    HANDLE held = CreateFileW(path.c_str(), kFolderAccess, share, nullptr, OPEN_EXISTING,
                              kOpenAsItIs, nullptr);
    // A folder missing on the path is told as the path, not as a file.
    if (held == INVALID_HANDLE_VALUE)
        return IsMissing(GetLastError()) ? ERROR_PATH_NOT_FOUND : GetLastError();
    if (!root && IsLinkOrMountPoint(held, path)) {
        CloseHandle(held);
        if (!linksAllowed) return ERROR_REPARSE_TAG_MISMATCH;
        held = CreateFileW(path.c_str(), kFolderAccess, share, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (held == INVALID_HANDLE_VALUE) return GetLastError();
    }
    folders_.push_back(held);
    const DWORD marks = platform::MarksOf(held);
    return marks != INVALID_FILE_ATTRIBUTES && (marks & FILE_ATTRIBUTE_DIRECTORY) ? 0
                                                                                  : ERROR_DIRECTORY;
}

DWORD HeldFolder::Hold(const std::wstring& folder, bool linksAllowed) {
    Release();
    // The root: "\\?\X:\" or "\\?\UNC\host\share\".
    size_t end = 0;
    if (folder.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        end = folder.find(L'\\', 8);
        end = end == std::wstring::npos ? std::wstring::npos : folder.find(L'\\', end + 1);
    } else if (folder.size() >= 6 && folder.rfind(L"\\\\?\\", 0) == 0 && folder[5] == L':') {
        end = 6;
    } else {
        return ERROR_BAD_PATHNAME;
    }
    std::wstring path = WithBackslash(folder.substr(0, end));
    DWORD error = HoldOne(path, true, linksAllowed);
    for (size_t at = end; !error && at != std::wstring::npos && at + 1 < folder.size();) {
        const size_t next = folder.find(L'\\', at + 1);
        const std::wstring name =
            folder.substr(at + 1, next == std::wstring::npos ? std::wstring::npos : next - at - 1);
        at = next;
        if (name.empty()) continue;
        path = platform::Joined({WithBackslash(path), name});
        error = HoldOne(path, false, linksAllowed);
    }
    if (error) {
        Release();
        return error;
    }
    prefix_ = WithBackslash(path);
    const std::wstring finalPath = platform::FinalPathOf(folders_.back());
    if (!finalPath.empty()) finalPrefix_ = WithBackslash(finalPath);
    return 0;
}

std::wstring HeldFolder::PathOf(const std::wstring& name) const {
    return platform::Joined({prefix_, name});
}

// A plain file or folder of this folder, with one name: the path the system gives for the
// handle is the held folder's and the entry's own name.
bool HeldFolder::IsOwnEntry(HANDLE entry, const std::wstring& name) const {
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!GetFileInformationByHandle(entry, &information) || IsLinkOrMountPoint(entry, PathOf(name)))
        return false;
    if (!(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        information.nNumberOfLinks != 1)
        return false;
    // Where the system gives no path (XP, or Wine beyond MAX_PATH), the marks and the one link
    // say all: on Windows a handle opened not following a link is the link itself.
    const std::wstring finalPath = platform::FinalPathOf(entry);
    return finalPrefix_.empty() || finalPath.empty() ||
           SameName(finalPath, platform::Joined({finalPrefix_, name}));
}

EntryKind HeldFolder::KindOf(const std::wstring& name) const {
    const platform::OpenFile entry(CreateFileW(PathOf(name).c_str(), FILE_READ_ATTRIBUTES,
                                               kShareAll, nullptr, OPEN_EXISTING, kOpenAsItIs,
                                               nullptr));
    if (!entry.IsOpen()) return IsMissing(GetLastError()) ? EntryKind::Missing : EntryKind::Unknown;
    if (!IsOwnEntry(entry.Handle(), name)) return EntryKind::Link;
    return (platform::MarksOf(entry.Handle()) & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder
                                                                          : EntryKind::File;
}

HANDLE HeldFolder::OpenPlainFile(const std::wstring& name, DWORD access, DWORD share) const {
    HANDLE entry = CreateFileW(PathOf(name).c_str(), access | FILE_READ_ATTRIBUTES, share, nullptr,
                               OPEN_EXISTING, kOpenAsItIs, nullptr);
    if (entry == INVALID_HANDLE_VALUE) return entry;
    DWORD error = 0;
    if (!IsOwnEntry(entry, name))
        error = ERROR_REPARSE_TAG_MISMATCH;
    else if (platform::MarksOf(entry) & FILE_ATTRIBUTE_DIRECTORY)
        error = kErrorFolderByTheName;
    if (!error) return entry;
    CloseHandle(entry);
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

DWORD HeldFolder::MarksOf(const std::wstring& name) const {
    const platform::OpenFile file(OpenPlainFile(name, 0, kShareAll));
    const DWORD marks = file.IsOpen() ? platform::MarksOf(file.Handle()) : INVALID_FILE_ATTRIBUTES;
    return marks == INVALID_FILE_ATTRIBUTES ? 0 : marks;
}

DWORD HeldFolder::WriteBeside(const std::wstring& target, const std::wstring& carryFrom,
                              WriteBytes write, FileBeside& beside) const {
    Remove(beside);
    if (!IsHeld()) return ERROR_INVALID_HANDLE;
    for (int attempt = 0; attempt < kBesideNameTries; ++attempt) {
        const std::wstring name = platform::Joined({target, kBesideEnding, L"-", RandomLetters()});
        HANDLE file = CreateFileW(PathOf(name).c_str(), kNewFileAccess, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            return error;
        }
        beside.handle_ = file;
        beside.name_ = name;
        // Made here, so removed whatever it turns out to be.
        if (!IsOwnEntry(file, name)) {
            Remove(beside);
            return ERROR_REPARSE_TAG_MISMATCH;
        }
        if (!carryFrom.empty()) {
            const platform::OpenFile from(OpenPlainFile(carryFrom, READ_CONTROL, kShareAll));
            if (from.IsOpen()) {
                platform::CarrySecurity(from.Handle(), file);
                const DWORD kept = platform::MarksOf(from.Handle()) & kKeptMarks;
                if (kept) platform::SetMarksOf(file, kept | FILE_ATTRIBUTE_ARCHIVE);
            }
        }
        DWORD error = write(file);
        if (!error && !FlushFileBuffers(file)) error = GetLastError();
        if (error) Remove(beside);
        return error;
    }
    return ERROR_FILE_EXISTS;
}

// The rename is one step of the file system's own records (journalled on NTFS), so the name
// always leads to one whole file; flushed, it is on the disk when this returns. The system
// renames over a read-only file only once its mark is cleared: cleared for the rename and set
// again after it, on the new file.
DWORD HeldFolder::TakeName(FileBeside& beside, const std::wstring& target) const {
    if (!beside.IsOpen() || !IsHeld()) return ERROR_INVALID_HANDLE;
    // Closed before the rename: a file that is open anywhere, here too, is not replaced.
    const DWORD oldMarks = SetReadOnlyMark(target, false);
    const bool readOnly = oldMarks & FILE_ATTRIBUTE_READONLY;
    const DWORD error = platform::RenameWithin(beside.Handle(), folders_.back(), target, true);
    if (error) {
        if (readOnly) SetReadOnlyMark(target, true);
        // Refused for a holder (as "access denied" where the holder lets others delete it).
        const DWORD held = HeldByAnother(target);
        return held ? held : error;
    }
    if (readOnly)
        platform::SetMarksOf(beside.Handle(),
                             platform::MarksOf(beside.Handle()) | FILE_ATTRIBUTE_READONLY);
    FlushFileBuffers(beside.Handle());
    beside.Close();
    beside.name_ = target;
    return 0;
}

// The system renames at the start by path and cannot clear a mark first: the new file carries
// the mark already, and the one it replaces then has it cleared.
DWORD HeldFolder::TakeNameAtRestart(FileBeside& beside, const std::wstring& target,
                                    const std::wstring& replaced) const {
    if (!beside.IsOpen() || !IsHeld()) return ERROR_INVALID_HANDLE;
    const std::wstring from = PathOf(beside.Name());
    const std::wstring to = PathOf(target);
    const bool readOnly =
        !replaced.empty() && (SetReadOnlyMark(replaced, false) & FILE_ATTRIBUTE_READONLY);
    if (readOnly)
        platform::SetMarksOf(beside.Handle(),
                             platform::MarksOf(beside.Handle()) | FILE_ATTRIBUTE_READONLY);
    if (!platform::RenameIsPending(from, to) &&
        !MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)) {
        const DWORD error = GetLastError();
        if (readOnly) SetReadOnlyMark(replaced, true);
        return error;
    }
    beside.Close();
    return 0;
}

HeldFolder::Waiting HeldFolder::WaitingFor(const std::wstring& target) const {
    Waiting waiting;
    for (const std::wstring& source : platform::PendingSourcesFor(PathOf(target))) {
        if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        waiting.any = true;
        waiting.last.clear();
        const bool inFolder = source.size() > prefix_.size() &&
                              CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, source.data(),
                                             static_cast<int>(prefix_.size()), prefix_.data(),
                                             static_cast<int>(prefix_.size())) == CSTR_EQUAL &&
                              source.find(L'\\', prefix_.size()) == std::wstring::npos;
        if (inFolder && KindOf(source.substr(prefix_.size())) == EntryKind::File)
            waiting.last = source.substr(prefix_.size());
    }
    return waiting;
}

DWORD HeldFolder::HolderRefusesReplacing(const std::wstring& name) const {
    const platform::OpenFile probe(OpenPlainFile(name, DELETE, kShareAll));
    const DWORD error = probe.IsOpen() ? 0 : GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? error : 0;
}

DWORD HeldFolder::HeldByAnother(const std::wstring& name) const {
    const platform::OpenFile alone(OpenPlainFile(name, GENERIC_READ, 0));
    const DWORD error = alone.IsOpen() ? 0 : GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? error : 0;
}

// The marks the plain file had (0 when there is none), its read-only mark then set or cleared.
DWORD HeldFolder::SetReadOnlyMark(const std::wstring& name, bool readOnly) const {
    const platform::OpenFile file(OpenPlainFile(name, FILE_WRITE_ATTRIBUTES, kShareAll));
    const DWORD marks = file.IsOpen() ? platform::MarksOf(file.Handle()) : INVALID_FILE_ATTRIBUTES;
    if (marks == INVALID_FILE_ATTRIBUTES) return 0;
    const DWORD changed =
        readOnly ? marks | FILE_ATTRIBUTE_READONLY : marks & ~FILE_ATTRIBUTE_READONLY;
    if (changed != marks) platform::SetMarksOf(file.Handle(), changed);
    return marks;
}

void HeldFolder::Remove(FileBeside& beside) const {
    if (beside.IsOpen()) {
        platform::SetMarksOf(beside.Handle(), FILE_ATTRIBUTE_NORMAL);
        platform::RemoveOpenFile(beside.Handle());
    }
    beside.Close();
    beside.name_.clear();
}

void HeldFolder::RemoveLeftovers(const std::wstring& target,
                                 std::vector<std::wstring>& leftAsTheyAre) const {
    if (!IsHeld()) return;
    WIN32_FIND_DATAW found;
    const std::wstring pattern = PathOf(platform::Joined({target, kBesideEnding, L"*"}));
    HANDLE listing = FindFirstFileW(pattern.c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (platform::IsPendingRenameSource(PathOf(name))) continue;
        // Held sharing nothing, a plain file cannot be swapped for another between the look and
        // the removal.
        HANDLE leftover = OpenPlainFile(name, DELETE | FILE_WRITE_ATTRIBUTES, 0);
        if (leftover == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_REPARSE_TAG_MISMATCH || error == kErrorFolderByTheName)
                leftAsTheyAre.push_back(name);
            continue;
        }
        platform::SetMarksOf(leftover, FILE_ATTRIBUTE_NORMAL);
        platform::RemoveOpenFile(leftover);
        CloseHandle(leftover);
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
}
