#include "platform/KeptSecurity.h"

#include <windows.h>
#include <aclapi.h>

#include <vector>

namespace platform {
namespace {

class LocalMemory {
public:
    LocalMemory() = default;
    ~LocalMemory() {
        if (memory_) LocalFree(memory_);
    }
    LocalMemory(const LocalMemory&) = delete;
    LocalMemory& operator=(const LocalMemory&) = delete;
    PSECURITY_DESCRIPTOR* Address() { return &memory_; }
    PSECURITY_DESCRIPTOR Get() const { return memory_; }

private:
    PSECURITY_DESCRIPTOR memory_ = nullptr;
};

// The entries set on the file itself, not those its folder passes on.
std::vector<char> ExplicitEntriesOf(ACL* list) {
    std::vector<char> explicitList(list->AclSize);
    ACL* entries = reinterpret_cast<ACL*>(explicitList.data());
    if (!InitializeAcl(entries, list->AclSize, ACL_REVISION)) return {};
    for (DWORD index = 0; index < list->AceCount; ++index) {
        ACE_HEADER* entry = nullptr;
        if (!GetAce(list, index, reinterpret_cast<void**>(&entry))) return {};
        if (entry->AceFlags & INHERITED_ACE) continue;
        if (!AddAce(entries, list->AclRevision, MAXDWORD, entry, entry->AceSize)) return {};
    }
    return explicitList;
}

}  // namespace

void CarrySecurity(const std::wstring& from, const std::wstring& to) {
    LocalMemory descriptor;
    ACL* list = nullptr;
    PSID owner = nullptr;
    if (GetNamedSecurityInfoW(from.c_str(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION, &owner,
                              nullptr, &list, nullptr, descriptor.Address()) != ERROR_SUCCESS)
        return;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor.Get(), &control, &revision);
    if (owner)
        SetNamedSecurityInfoW(const_cast<wchar_t*>(to.c_str()), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr, nullptr);
    if (!list) return;
    std::vector<char> entries = ExplicitEntriesOf(list);
    if (entries.empty()) return;
    const SECURITY_INFORMATION protection = (control & SE_DACL_PROTECTED)
                                                ? PROTECTED_DACL_SECURITY_INFORMATION
                                                : UNPROTECTED_DACL_SECURITY_INFORMATION;
    SetNamedSecurityInfoW(const_cast<wchar_t*>(to.c_str()), SE_FILE_OBJECT,
                          DACL_SECURITY_INFORMATION | protection, nullptr, nullptr,
                          reinterpret_cast<ACL*>(entries.data()), nullptr);
}

}  // namespace platform
