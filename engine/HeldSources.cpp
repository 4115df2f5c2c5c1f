#include "engine/HeldSources.h"

#include <algorithm>

#include "platform/LongPath.h"
#include "platform/FileBytes.h"
#include "platform/WorkThread.h"

namespace {

constexpr DWORD kLookIntervalMs = 100;

// Shared for reading only: no process can write it, nor rename or remove it (which needs the
// sharing of deletes), until the handle is closed. Only a file on a disk: a pipe or a device
// by that name could hold the check for ever.
HANDLE HoldFile(const std::string& source, DWORD& error, ULONGLONG& size) {
    const std::wstring path = platform::LongPathOf(source);
    HANDLE file = path.empty() ? INVALID_HANDLE_VALUE
                               : CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        if (!error) error = ERROR_INVALID_NAME;
        return INVALID_HANDLE_VALUE;
    }
    LARGE_INTEGER length;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        error = ERROR_INVALID_HANDLE;
    } else if (!GetFileSizeEx(file, &length)) {
        error = GetLastError();
    } else {
        size = static_cast<ULONGLONG>(length.QuadPart);
        return file;
    }
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

DWORD ProcessorCount() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwNumberOfProcessors ? system.dwNumberOfProcessors : 1;
}

}  // namespace

HeldSources::~HeldSources() { Release(); }

bool HeldSources::Start(const BoundFiles& bound, const std::string (&sources)[kFiles]) {
    Release();
    bound_ = &bound;
    stop_ = false;
    failed_ = false;
    next_ = 0;
    checked_ = false;
    checkStart_ = GetTickCount();
    bool opened = true;
    for (int step = 0; step < kFiles; ++step) {
        found_[step] = SourceFound();
        files_[step] = HoldFile(sources[step], found_[step].openError, found_[step].size);
        opened = opened && files_[step] != INVALID_HANDLE_VALUE;
    }
    if (!opened || bound.kind != BoundFiles::Bound) {
        failed_ = true;
        checked_ = true;
        for (HANDLE& file : files_) {
            if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
            file = INVALID_HANDLE_VALUE;
        }
        return false;
    }
    for (int step = 0; step < kFiles; ++step)
        if (found_[step].size != bound.files[step].size) failed_ = true;
    // The digests are taken by CryptoAPI's functions, whose DLLs are loaded here, once.
    platform::PrepareSha256();
    StartThreads();
    return true;
}

// The largest first, so that no thread is left with a large file once the others are done.
void HeldSources::StartThreads() {
    for (int step = 0; step < kFiles; ++step) {
        int at = step;
        for (; at > 0 && found_[order_[at - 1]].size < found_[step].size; --at)
            order_[at] = order_[at - 1];
        order_[at] = step;
    }
    const int wanted = static_cast<int>(std::min<DWORD>(ProcessorCount(), kFiles));
    threadCount_ = 0;
    for (int at = 0; at < wanted; ++at) {
        HANDLE thread = CreateThread(nullptr, 0, CheckFiles, this, 0, nullptr);
        if (!thread) break;
        threads_[threadCount_++] = thread;
    }
}

DWORD WINAPI HeldSources::CheckFiles(void* self) {
    HeldSources& sources = *static_cast<HeldSources*>(self);
    for (LONG at; (at = InterlockedIncrement(&sources.next_) - 1) < kFiles;)
        sources.CheckFile(sources.order_[at]);
    return 0;
}

void HeldSources::CheckFile(int step) {
    SourceFound& found = found_[step];
    ULONGLONG read = 0;
    try {
        found.readError = platform::DigestOfFile(files_[step], found.digest, read, stop_);
    } catch (...) {
        found.readError = ERROR_NOT_ENOUGH_MEMORY;
    }
    found.digestTaken = found.readError == 0;
    if (found.digestTaken) found.size = read;
    found.checkedAt = GetTickCount();
    if (!AsBound(step)) failed_ = true;
}

bool HeldSources::Wait(platform::FunctionRef<void()> meanwhile) {
    if (!checked_) {
        if (threadCount_ == 0) {
            // No thread to be had: the work thread checks them, one after another.
            platform::RunOnWorkThread([this] { CheckFiles(this); }, meanwhile);
        } else {
            do {
                meanwhile();
            } while (WaitForMultipleObjects(threadCount_, threads_, TRUE, kLookIntervalMs) ==
                     WAIT_TIMEOUT);
        }
        checked_ = true;
    }
    for (int step = 0; step < kFiles; ++step)
        if (!AsBound(step)) return false;
    return true;
}

DWORD HeldSources::CheckMilliseconds() const {
    DWORD longest = 0;
    for (const SourceFound& found : found_)
        if (found.checkedAt && found.checkedAt - checkStart_ > longest)
            longest = found.checkedAt - checkStart_;
    return longest;
}

bool HeldSources::AsBound(int step) const {
    const SourceFound& found = found_[step];
    const BoundFile& file = bound_->files[step];
    return found.digestTaken && found.size == file.size && found.digest == file.digest;
}

HANDLE HeldSources::HeldSource(int step) const {
    if (step < 0 || step >= kFiles || !files_[step]) return INVALID_HANDLE_VALUE;
    return files_[step];
}

void HeldSources::Release() {
    stop_ = true;
    if (threadCount_) WaitForMultipleObjects(threadCount_, threads_, TRUE, INFINITE);
    for (int at = 0; at < threadCount_; ++at) CloseHandle(threads_[at]);
    threadCount_ = 0;
    for (HANDLE& file : files_) {
        if (file && file != INVALID_HANDLE_VALUE) CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
    }
}

HANDLE OpenedSource(const HeldSources* held, int step, const std::string& source) {
    const HANDLE file = held ? held->HeldSource(step) : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) return platform::OpenSource(platform::LongPathOf(source));
    HANDLE copy = INVALID_HANDLE_VALUE;
    const HANDLE process = GetCurrentProcess();
    if (!DuplicateHandle(process, file, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return INVALID_HANDLE_VALUE;
    return copy;
}

DWORD ReadHeldSource(HANDLE file, std::string& content, size_t maxSize, FILETIME* written) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return GetLastError();
    if (static_cast<ULONGLONG>(size.QuadPart) > maxSize) return ERROR_FILE_TOO_LARGE;
    if (written && !GetFileTime(file, nullptr, nullptr, written)) return GetLastError();
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return GetLastError();
    content.resize(static_cast<size_t>(size.QuadPart));
    DWORD done = 0;
    if (!content.empty() &&
        !ReadFile(file, &content[0], static_cast<DWORD>(content.size()), &done, nullptr))
        return GetLastError();
    return done == content.size() ? 0 : ERROR_HANDLE_EOF;
}
