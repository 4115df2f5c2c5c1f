#include "platform/ObjectSecurity.h"

#include <aclapi.h>

namespace platform {

DWORD ReadSecurityOf(HANDLE object, PSECURITY_DESCRIPTOR& descriptor) {
    constexpr SECURITY_INFORMATION kWhole =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    descriptor = nullptr;
    DWORD error = GetSecurityInfo(object, SE_FILE_OBJECT, kWhole | LABEL_SECURITY_INFORMATION,
                                  nullptr, nullptr, nullptr, nullptr, &descriptor);
    if (error == ERROR_INVALID_PARAMETER)
        error = GetSecurityInfo(object, SE_FILE_OBJECT, kWhole, nullptr, nullptr, nullptr, nullptr,
                                &descriptor);
    if (error) descriptor = nullptr;
    return error;
}

}  // namespace platform
