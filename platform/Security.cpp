#include "platform/Security.h"

#include <sddl.h>

#include "platform/ObjectSecurity.h"

namespace platform {

SecurityDescriptor::SecurityDescriptor(const char* text) {
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(text, SDDL_REVISION_1, &descriptor_,
                                                              nullptr))
        descriptor_ = nullptr;
}

SecurityDescriptor::~SecurityDescriptor() { LocalFree(descriptor_); }

SecurityOfHandle::SecurityOfHandle(HANDLE object) {
    if (ReadSecurityOf(object, descriptor_)) descriptor_ = nullptr;
}

SecurityOfHandle::~SecurityOfHandle() { LocalFree(descriptor_); }

std::string OwnUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "";
    // The SID is stored behind the TOKEN_USER that points to it, so the buffer has room for the
    // longest one.
    union {
        TOKEN_USER user;
        char bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } info;
    DWORD size = 0;
    char* text = nullptr;
    std::string sid;
    if (GetTokenInformation(token, TokenUser, &info, sizeof info, &size) &&
        ConvertSidToStringSidA(info.user.User.Sid, &text))
        sid = text;
    // Still null when either call failed, which LocalFree accepts.
    LocalFree(text);
    CloseHandle(token);
    return sid;
}

}  // namespace platform
