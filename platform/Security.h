#pragma once
#include <windows.h>

#include <string>

namespace platform {

// A security descriptor made from its text form (SDDL). Get() is null when the text is none.
class SecurityDescriptor {
public:
    explicit SecurityDescriptor(const char* text);
    ~SecurityDescriptor();
    SecurityDescriptor(const SecurityDescriptor&) = delete;
    SecurityDescriptor& operator=(const SecurityDescriptor&) = delete;

    PSECURITY_DESCRIPTOR Get() const { return descriptor_; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// The owner, group, access list and mandatory label of the object a handle is open on (the
// handle needs READ_CONTROL). Get() is null when they cannot be read.
class SecurityOfHandle {
public:
    explicit SecurityOfHandle(HANDLE object);
    ~SecurityOfHandle();
    SecurityOfHandle(const SecurityOfHandle&) = delete;
    SecurityOfHandle& operator=(const SecurityOfHandle&) = delete;

    PSECURITY_DESCRIPTOR Get() const { return descriptor_; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// The security identifier of this process's user, in its text form; empty when unknown.
std::string OwnUserSid();

}  // namespace platform
