/*
 * Wraps the system's security calls: descriptors built from text or read from a handle, the user's
 * identifier, and a check of what a token may do to a file. FileRightsGranted takes a token such
 * as IdentityTokenOf makes and a descriptor such as either class holds; a null one gives nullopt,
 * so an earlier failure can be passed straight in.
 */
#include "platform/Security.h"

#include <aclapi.h>
#include <sddl.h>

namespace platform {

SecurityDescriptor::SecurityDescriptor(const char* text) {
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(text, SDDL_REVISION_1, &descriptor_,
                                                              nullptr))
        descriptor_ = nullptr;
}

SecurityDescriptor::~SecurityDescriptor() { LocalFree(descriptor_); }

SecurityOfHandle::SecurityOfHandle(HANDLE object) {
    if (GetSecurityInfo(
            object, SE_FILE_OBJECT,
            OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
            nullptr, nullptr, nullptr, nullptr, &descriptor_) != ERROR_SUCCESS)
        descriptor_ = nullptr;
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

HANDLE IdentityTokenOf(HANDLE process) {
    HANDLE primary = nullptr;
    if (!OpenProcessToken(process, TOKEN_DUPLICATE | TOKEN_QUERY, &primary)) return nullptr;
    HANDLE identity = nullptr;
    // AccessCheck refuses a primary token, hence the duplicate; identification level is enough for
    // a check.
    if (!DuplicateToken(primary, SecurityIdentification, &identity)) identity = nullptr;
    CloseHandle(primary);
    return identity;
}

std::optional<DWORD> FileRightsGranted(HANDLE token, PSECURITY_DESCRIPTOR descriptor, DWORD asked) {
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                               FILE_ALL_ACCESS};
    PRIVILEGE_SET privileges;
    DWORD privilegesSize = sizeof privileges;
    DWORD granted = 0;
    BOOL status = FALSE;
    // MAXIMUM_ALLOWED yields the whole set of rights granted; asking for particular ones would be
    // refused outright if one were missing. With read and write asked and only read granted, the
    // mask below leaves read.
    if (!token || !descriptor ||
        !AccessCheck(descriptor, token, MAXIMUM_ALLOWED, &mapping, &privileges, &privilegesSize,
                     &granted, &status))
        return std::nullopt;
    // Nothing granted at all is an answer too.
    if (!status)
        return GetLastError() == ERROR_ACCESS_DENIED ? std::optional<DWORD>(0) : std::nullopt;
    return granted & asked;
}

}  // namespace platform
