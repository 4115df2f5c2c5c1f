#include "platform/NamedMutex.h"

namespace platform {

// A creation refused with access denied is another account's mutex, or this process may make
// none there (low integrity, an app container): only an open tells the two apart.
NamedMutex::NamedMutex(const char* name) : mutex_(CreateMutexA(nullptr, FALSE, name)) {
    error_ = GetLastError();
    if (mutex_) {
        state_ = error_ == ERROR_ALREADY_EXISTS ? Elsewhere : Owned;
        error_ = 0;
        return;
    }
    state_ = Failed;
    if (error_ != ERROR_ACCESS_DENIED) return;
    const HANDLE existing = OpenMutexA(SYNCHRONIZE, FALSE, name);
    const DWORD openError = GetLastError();
    if (existing) CloseHandle(existing);
    if (existing || openError == ERROR_ACCESS_DENIED) state_ = Elsewhere;
}

NamedMutex::~NamedMutex() {
    if (mutex_) CloseHandle(mutex_);
}

}  // namespace platform
