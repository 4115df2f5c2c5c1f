#include "platform/WholeFileReplace.h"

#include <vector>

#include "platform/JoinedText.h"
#include "platform/KeptSecurity.h"
#include "platform/OpenFile.h"
#include "platform/PendingRenames.h"

namespace platform {
namespace {

constexpr DWORD kChunkBytes = 1 << 16;
constexpr DWORD kKeptMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

DWORD ErrorOr(bool done) { return done ? 0 : GetLastError(); }

HANDLE Open(const std::wstring& path, DWORD access, DWORD share) {
    return CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

bool IsHeldError(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

bool SameAsFile(HANDLE source, HANDLE target) {
    LARGE_INTEGER sourceSize, targetSize;
    if (!GetFileSizeEx(source, &sourceSize) || !GetFileSizeEx(target, &targetSize) ||
        sourceSize.QuadPart != targetSize.QuadPart)
        return false;
    std::vector<char> ours(kChunkBytes), theirs(kChunkBytes);
    for (;;) {
        // A file on a disk gives all that is asked but at its end.
        DWORD readOurs = 0, readTheirs = 0;
        if (!ReadFile(source, ours.data(), kChunkBytes, &readOurs, nullptr) ||
            !ReadFile(target, theirs.data(), kChunkBytes, &readTheirs, nullptr) ||
            readOurs != readTheirs)
            return false;
        if (readOurs == 0) return true;
        if (memcmp(ours.data(), theirs.data(), readOurs) != 0) return false;
    }
}

void Rewind(HANDLE file) { SetFilePointer(file, 0, nullptr, FILE_BEGIN); }

DWORD CopyBytes(HANDLE from, HANDLE to) {
    std::vector<char> chunk(kChunkBytes);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(from, chunk.data(), kChunkBytes, &read, nullptr)) return GetLastError();
        if (read == 0) return 0;
        DWORD written = 0;
        if (!WriteFile(to, chunk.data(), read, &written, nullptr)) return GetLastError();
        if (written != read) return ERROR_HANDLE_DISK_FULL;
    }
}

// The new bytes, with the source's time of writing, are on the disk when this returns 0.
DWORD WriteFileBeside(NewBytes bytes, const std::wstring& beside) {
    const OpenFile file(CreateFileW(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) return GetLastError();
    Rewind(bytes);
    if (const DWORD error = CopyBytes(bytes, file.Handle())) return error;
    FILETIME written;
    if (GetFileTime(bytes, nullptr, nullptr, &written))
        SetFileTime(file.Handle(), nullptr, nullptr, &written);
    return ErrorOr(FlushFileBuffers(file.Handle()));
}

std::wstring BesideName(const std::wstring& target, int attempt) {
    const wchar_t number[] = {static_cast<wchar_t>(L'0' + attempt), 0};
    return Joined({target, L".updating", attempt > 1 ? number : L""});
}

// The name is free, or names the file a pending rename will take from: that one is written
// again, so that the last run's bytes land at the restart. A leftover is cleared of its marks
// and removed, a folder too when it is empty.
bool ClearName(const std::wstring& name) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    // Not there, or not to be had: the write says why.
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    if (attributes & (FILE_ATTRIBUTE_READONLY | kKeptMarks))
        SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
    return IsPendingRenameSource(name) || DeleteFileW(name.c_str());
}

// Only a file's own marks change: a link or a folder by that name is left as it is, and what it
// leads to too. The file is held without delete sharing meanwhile, so the name leads to what
// was looked at. Wine follows a link even when asked not to, so the name is looked at as well.
void SetMarks(const std::wstring& path, DWORD add, DWORD remove) {
    constexpr DWORD kNoFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    const OpenFile held(CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information = {};
    const DWORD byName = GetFileAttributesW(path.c_str());
    if (!held.IsOpen() || !GetFileInformationByHandle(held.Handle(), &information) ||
        (information.dwFileAttributes & kNoFile) || byName == INVALID_FILE_ATTRIBUTES ||
        (byName & kNoFile))
        return;
    const DWORD attributes = information.dwFileAttributes;
    const DWORD changed = (attributes | add) & ~remove;
    if (changed != attributes)
        SetFileAttributesW(path.c_str(), changed ? changed : FILE_ATTRIBUTE_NORMAL);
}

bool IsReadOnly(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

}  // namespace

std::string PendingFileOf(const std::string& target, int attempt) {
    const char number[] = {static_cast<char>('0' + attempt), 0};
    return Joined({target, ".updating", attempt > 1 ? number : ""});
}

HANDLE OpenSource(const std::wstring& source) {
    return CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// Two probes: an open that shares nothing tells a holder, whatever it shares; a rename fails
// with access denied for a holder that shares reading and writing but not deleting. An open
// for writing then tells the right apart from that.
DWORD RefusalOf(const std::wstring& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
    {
        const OpenFile alone(Open(target, GENERIC_READ, 0));
        const DWORD error = alone.IsOpen() ? 0 : GetLastError();
        if (IsHeldError(error)) return error;
    }
    const DWORD access =
        (attributes & FILE_ATTRIBUTE_READONLY) ? FILE_WRITE_ATTRIBUTES : GENERIC_WRITE;
    const OpenFile probe(Open(target, access, kShareAll));
    return ErrorOr(probe.IsOpen());
}

bool HoldsSameBytes(NewBytes bytes, const std::wstring& target) {
    const OpenFile file(Open(target, GENERIC_READ, kShareAll));
    if (!file.IsOpen()) return false;
    Rewind(bytes);
    const bool same = SameAsFile(bytes, file.Handle());
    Rewind(bytes);
    return same;
}

DWORD WriteBeside(NewBytes bytes, const std::wstring& target, std::wstring& beside) {
    beside.clear();
    for (int attempt = 1; attempt <= kPendingFileNames && beside.empty(); ++attempt)
        if (ClearName(BesideName(target, attempt))) beside = BesideName(target, attempt);
    if (beside.empty()) {
        beside = BesideName(target, 1);
        return ERROR_ALREADY_EXISTS;
    }
    if (const DWORD error = WriteFileBeside(bytes, beside)) {
        RemoveBeside(beside);
        beside.clear();
        return error;
    }
    CarryWhatTheTargetHad(target, beside);
    return 0;
}

void ClearMarks(const std::wstring& path) {
    SetMarks(path, 0, FILE_ATTRIBUTE_READONLY | kKeptMarks);
}

void CarryWhatTheTargetHad(const std::wstring& target, const std::wstring& beside) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    CarrySecurity(target, beside);
    SetMarks(beside, attributes & kKeptMarks, 0);
}

// MoveFileExW rather than ReplaceFileW: a rename within the folder is one step of the file
// system's own records (journalled on NTFS), so the name always leads to one whole file, and
// with MOVEFILE_WRITE_THROUGH it returns once that step is on the disk. ReplaceFileW needs an
// existing target (the icon's and the launcher's first copy have none), and where it fails
// part way it can leave the target moved aside under its backup name or missing: the one
// state this must never leave. What it keeps is carried across before the rename.
DWORD TakeTargetsName(const std::wstring& beside, const std::wstring& target) {
    const bool readOnly = IsReadOnly(target);
    if (readOnly) SetMarks(target, 0, FILE_ATTRIBUTE_READONLY);
    if (MoveFileExW(beside.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        if (readOnly) SetMarks(target, FILE_ATTRIBUTE_READONLY, 0);
        return 0;
    }
    const DWORD error = GetLastError();
    if (readOnly) SetMarks(target, FILE_ATTRIBUTE_READONLY, 0);
    const DWORD refusal = RefusalOf(target);
    return refusal ? refusal : error;
}

// The system renames at the start by path and cannot clear a mark first: the new file carries
// the read-only mark already, and the old one has it cleared.
DWORD TakeTargetsNameAtRestart(const std::wstring& beside, const std::wstring& target) {
    const bool readOnly = IsReadOnly(target);
    if (readOnly) {
        SetMarks(beside, FILE_ATTRIBUTE_READONLY, 0);
        SetMarks(target, 0, FILE_ATTRIBUTE_READONLY);
    }
    if (RenameIsPending(beside, target)) return 0;
    if (MoveFileExW(beside.c_str(), target.c_str(),
                    MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING))
        return 0;
    const DWORD error = GetLastError();
    if (readOnly) SetMarks(target, FILE_ATTRIBUTE_READONLY, 0);
    return error;
}

void RemoveBeside(const std::wstring& beside) {
    if (beside.empty() || IsPendingRenameSource(beside)) return;
    SetMarks(beside, 0, FILE_ATTRIBUTE_READONLY);
    DeleteFileW(beside.c_str());
}

}  // namespace platform
