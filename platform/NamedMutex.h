#pragma once
#include <windows.h>

namespace platform {

// A mutex of the given name, made for the life of the object. The first process to make it
// has it; one that comes while it lives finds it there. A name in the "Global\" space is seen
// from every session, a start-up script's and a remote run's included.
class NamedMutex {
public:
    explicit NamedMutex(const char* name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // True when another process had made it: also when that process's account keeps this one
    // out of it, as the system's own account does a user's.
    bool MadeElsewhere() const { return madeElsewhere_; }

private:
    HANDLE mutex_;
    bool madeElsewhere_;
};

}  // namespace platform
