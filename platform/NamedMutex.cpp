#include "platform/NamedMutex.h"

namespace platform {

NamedMutex::NamedMutex(const char* name) : mutex_(CreateMutexA(nullptr, FALSE, name)) {
    const DWORD error = GetLastError();
    madeElsewhere_ = mutex_ ? error == ERROR_ALREADY_EXISTS : error == ERROR_ACCESS_DENIED;
}

NamedMutex::~NamedMutex() {
    if (mutex_) CloseHandle(mutex_);
}

}  // namespace platform
