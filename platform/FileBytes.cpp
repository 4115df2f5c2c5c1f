/*
 * Compares and copies open files in chunks of 64 KB, so memory use does not grow with the file.
 * Both jobs move the handles' own file pointers, so a handle must not be read elsewhere meanwhile.
 */
#include "platform/FileBytes.h"

#include <vector>

namespace platform {
namespace {

constexpr DWORD kChunkBytes = 1 << 16;

void Rewind(HANDLE file) { SetFilePointer(file, 0, nullptr, FILE_BEGIN); }

bool SameFromHere(HANDLE ours, HANDLE theirs) {
    std::vector<char> one(kChunkBytes), other(kChunkBytes);
    for (;;) {
        // A file on a disk gives all that is asked but at its end.
        DWORD readOurs = 0, readTheirs = 0;
        if (!ReadFile(ours, one.data(), kChunkBytes, &readOurs, nullptr) ||
            !ReadFile(theirs, other.data(), kChunkBytes, &readTheirs, nullptr) ||
            readOurs != readTheirs)
            return false;
        // The counts are equal here, so both files ended together.
        if (readOurs == 0) return true;
        if (memcmp(one.data(), other.data(), readOurs) != 0) return false;
    }
}

}  // namespace

HANDLE OpenSource(const std::wstring& source) {
    // Write sharing is left out: the open fails while another program has the file open for
    // writing, and later writers are refused until this handle closes.
    return CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

bool SameBytes(HANDLE ours, HANDLE theirs) {
    LARGE_INTEGER ourSize, theirSize;
    if (!GetFileSizeEx(ours, &ourSize) || !GetFileSizeEx(theirs, &theirSize) ||
        ourSize.QuadPart != theirSize.QuadPart)
        return false;
    Rewind(ours);
    Rewind(theirs);
    const bool same = SameFromHere(ours, theirs);
    Rewind(ours);
    Rewind(theirs);
    return same;
}

// The target is not rewound: writing starts where its pointer stands.
DWORD CopyBytes(HANDLE from, HANDLE to) {
    Rewind(from);
    std::vector<char> chunk(kChunkBytes);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(from, chunk.data(), kChunkBytes, &read, nullptr)) return GetLastError();
        if (read == 0) break;
        DWORD written = 0;
        if (!WriteFile(to, chunk.data(), read, &written, nullptr)) return GetLastError();
        // A short write is still a successful call, so GetLastError would have no reason to give.
        if (written != read) return ERROR_HANDLE_DISK_FULL;
    }
    FILETIME written;
    // The time is set after the last write, since writing would change it again.
    if (GetFileTime(from, nullptr, nullptr, &written)) SetFileTime(to, nullptr, nullptr, &written);
    return 0;
}

}  // namespace platform
