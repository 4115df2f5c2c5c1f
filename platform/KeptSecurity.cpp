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

// The entries set on the file itself, not those its folder passes on; inherited tells whether
// there were any of those.
std::vector<char> ExplicitEntriesOf(ACL* list, bool& inherited) {
    inherited = false;
    std::vector<char> explicitList(list->AclSize);
    ACL* entries = reinterpret_cast<ACL*>(explicitList.data());
    if (!InitializeAcl(entries, list->AclSize, ACL_REVISION)) return {};
    for (DWORD index = 0; index < list->AceCount; ++index) {
        ACE_HEADER* entry = nullptr;
        if (!GetAce(list, index, reinterpret_cast<void**>(&entry))) return {};
        if (entry->AceFlags & INHERITED_ACE) {
            inherited = true;
            continue;
        }
        if (!AddAce(entries, list->AclRevision, MAXDWORD, entry, entry->AceSize)) return {};
    }
    return explicitList;
}

}  // namespace

void CarrySecurity(HANDLE from, HANDLE to) {
    LocalMemory descriptor;
    ACL* list = nullptr;
    PSID owner = nullptr;
    if (GetSecurityInfo(from, SE_FILE_OBJECT,
                        DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        &list, nullptr, descriptor.Address()) != ERROR_SUCCESS)
        return;
    // The control bits stand at the same place in every form of a descriptor.
    const SECURITY_DESCRIPTOR_CONTROL control =
        static_cast<const SECURITY_DESCRIPTOR*>(descriptor.Get())->Control;
    if (owner)
        SetSecurityInfo(to, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr,
                        nullptr);
    if (!list) return;
    bool inherited = false;
    std::vector<char> entries = ExplicitEntriesOf(list, inherited);
    if (entries.empty()) return;
    // A list that takes nothing from the folder gets nothing from it on the new file either.
    const bool isProtected = (control & SE_DACL_PROTECTED) || !inherited;
    // The new file has the folder's entries already.
    if (!isProtected && reinterpret_cast<ACL*>(entries.data())->AceCount == 0) return;
    ACL* explicitList = reinterpret_cast<ACL*>(entries.data());
    if (!isProtected) {
        // The folder's inheritable entries are joined to these.
        SetSecurityInfo(to, SE_FILE_OBJECT,
                        DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, explicitList, nullptr);
        return;
    }
    // Exactly these entries, none taken from the folder: the object's own call sets them as they
    // stand.
    SECURITY_DESCRIPTOR exact;
    InitializeSecurityDescriptor(&exact, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&exact, TRUE, explicitList, FALSE);
    exact.Control |= SE_DACL_PROTECTED;
    SetKernelObjectSecurity(to, DACL_SECURITY_INFORMATION, &exact);
}

}  // namespace platform
