#include "platform/WholeFileReplace.h"

#include <vector>

#include "platform/JoinedText.h"

namespace platform {
namespace {

constexpr DWORD kChunkBytes = 1 << 20;

class OpenFile {
public:
    explicit OpenFile(HANDLE handle) : handle_(handle) {}
    ~OpenFile() {
        if (IsOpen()) CloseHandle(handle_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return handle_; }

private:
    HANDLE handle_;
};

DWORD ErrorOr(bool done) { return done ? 0 : GetLastError(); }

// A program that holds the target open, or runs from it, makes an open for writing fail with a
// sharing violation; a read-only file or a folder fails it with access denied. These are the
// reasons the user can act on, where the rename would say access denied for them all.
DWORD RefusalOf(const std::string& target) {
    if (GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
    const OpenFile probe(CreateFileA(target.c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return ErrorOr(probe.IsOpen());
}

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
DWORD WritePending(HANDLE source, const std::string& pending) {
    const OpenFile file(CreateFileA(pending.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) return GetLastError();
    if (const DWORD error = CopyBytes(source, file.Handle())) return error;
    FILETIME written;
    if (GetFileTime(source, nullptr, nullptr, &written))
        SetFileTime(file.Handle(), nullptr, nullptr, &written);
    return ErrorOr(FlushFileBuffers(file.Handle()));
}

// MoveFileExA rather than ReplaceFileA: a rename within the folder is one step of the file
// system's own records (journalled on NTFS), so the name always leads to one whole file, and
// with MOVEFILE_WRITE_THROUGH it returns once that step is on the disk. ReplaceFileA needs an
// existing target (the icon's and the launcher's first copy have none), and where it fails
// part way it can leave the target moved aside under its backup name or missing: the one
// state this must never leave. What it would keep, the old file's attributes and access list,
// the copy never kept either. The rename writes no data, hence the flush before it.
DWORD MoveInPlace(const std::string& pending, const std::string& target) {
    if (MoveFileExA(pending.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    const DWORD error = GetLastError();
    const DWORD refusal = RefusalOf(target);
    return refusal ? refusal : error;
}

DWORD Replace(const std::string& source, const std::string& target, const std::string& pending) {
    const OpenFile from(CreateFileA(source.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!from.IsOpen()) return GetLastError();
    if (const DWORD refusal = RefusalOf(target)) return refusal;
    if (const DWORD error = WritePending(from.Handle(), pending)) return error;
    return MoveInPlace(pending, target);
}

}  // namespace

std::string PendingFileOf(const std::string& target) { return Joined({target, ".updating"}); }

DWORD ReplaceFileWhole(const std::string& source, const std::string& target) {
    const std::string pending = PendingFileOf(target);
    // Left by a run that was ended part way, or by nothing.
    DeleteFileA(pending.c_str());
    const DWORD error = Replace(source, target, pending);
    if (error) DeleteFileA(pending.c_str());
    return error;
}

}  // namespace platform
