#pragma once
#include <windows.h>

namespace platform {

// A mutex of the given name, made for the life of the object. The first process to make it
// has it; one that comes while it lives finds it there. A name in the "Global\" space is seen
// from every session, a start-up script's and a remote run's included.
class NamedMutex {
public:
    enum Outcome {
        Owned,      // this process made it
        Elsewhere,  // another process had made it: also one whose account keeps this one out
        Failed,     // neither can be told (Error says why)
    };

    explicit NamedMutex(const char* name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    Outcome State() const { return state_; }
    DWORD Error() const { return error_; }

private:
    HANDLE mutex_;
    Outcome state_ = Owned;
    DWORD error_ = 0;
};

}  // namespace platform
