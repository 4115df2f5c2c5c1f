#pragma once
#include <windows.h>

#include <atomic>
#include <iterator>
#include <string>

#include "engine/BoundFiles.h"
#include "engine/CopyPlan.h"
#include "platform/FunctionRef.h"
#include "platform/Sha256.h"

// What the check found of one of the update's files.
struct SourceFound {
    DWORD openError = 0;  // it could not be opened: missing, or not to be read
    DWORD readError = 0;  // it could not be read to its end
    ULONGLONG size = 0;   // as opened
    bool digestTaken = false;
    platform::Sha256Digest digest;
    DWORD checkedAt = 0;  // the tick count once its digest was taken, or not to be had
};

// The update's eight files as a bound program takes them. Each is opened once, at the start of
// the run, and held, sharing reading only, until the copies are done: nobody can write, rename,
// replace or remove it meanwhile, so the bytes checked are the bytes copied. Each is checked
// against the size and SHA-256 bound into the program on threads of their own (as many as the
// processors, the largest files first), while the run goes on with what writes nothing: the
// elevated instance's start, the search. The copies read the files through these handles.
class HeldSources {
public:
    static constexpr int kFiles = static_cast<int>(std::size(kCopyPlan));

    HeldSources() = default;
    // Stops the check where it is, and lets go of the files.
    ~HeldSources();
    HeldSources(const HeldSources&) = delete;
    HeldSources& operator=(const HeldSources&) = delete;

    // Opens and holds each source, its path as the copies name it, and starts the check. False
    // when one could not be opened: then none is held, and the check is over and failed.
    bool Start(const BoundFiles& bound, const std::string (&sources)[kFiles]);
    // True once a file is known not to be as bound; the check may still run.
    bool Failed() const { return failed_; }
    // Until the check has ended, calling meanwhile at once and then every 100 ms. True when
    // every file is as bound.
    bool Wait(platform::FunctionRef<void()> meanwhile);
    // The check ends where it is, each file not yet read to its end not as bound.
    void Stop() { stop_ = true; }
    // Once the check has ended.
    const SourceFound& Found(int step) const { return found_[step]; }
    bool AsBound(int step) const;
    // How long the check took, from Start to the end of its last file's digest.
    DWORD CheckMilliseconds() const;
    // The step's file as held; INVALID_HANDLE_VALUE when none is.
    HANDLE HeldSource(int step) const;
    // The copies are done: the files may change again.
    void Release();

private:
    static DWORD WINAPI CheckFiles(void* self);
    void CheckFile(int step);
    void StartThreads();

    const BoundFiles* bound_ = nullptr;
    HANDLE files_[kFiles] = {};
    SourceFound found_[kFiles];
    int order_[kFiles] = {};  // the files' steps, the largest file first
    LONG next_ = 0;           // of order_, the next file a thread takes
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    HANDLE threads_[kFiles] = {};
    int threadCount_ = 0;
    bool checked_ = false;
    DWORD checkStart_ = 0;
};

// The handle a copy reads the step's source through: a duplicate of the held one (the file
// held stays held), or where none is held, the source opened by its name, as an unbound
// program always opens it. INVALID_HANDLE_VALUE when it cannot be had; the caller closes it.
HANDLE OpenedSource(const HeldSources* held, int step, const std::string& source);

// A held file's bytes from its start, at most maxSize, with its time of writing: 0 or the
// error (ERROR_FILE_TOO_LARGE beyond maxSize).
DWORD ReadHeldSource(HANDLE file, std::string& content, size_t maxSize, FILETIME* written);
