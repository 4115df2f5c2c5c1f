#include "platform/KeptSecurity.h"

#include <windows.h>
#include <aclapi.h>

#include <vector>

#include "platform/OpenFile.h"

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

HANDLE OpenShared(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

DWORD SetOn(const std::wstring& path, DWORD access, SECURITY_INFORMATION what, PSID owner,
            ACL* list) {
    const OpenFile file(OpenShared(path, access));
    if (!file.IsOpen()) return GetLastError();
    return SetSecurityInfo(file.Handle(), SE_FILE_OBJECT, what, owner, nullptr, list, nullptr);
}

}  // namespace

void CarrySecurity(const std::wstring& from, const std::wstring& to) {
    LocalMemory descriptor;
    ACL* list = nullptr;
    PSID owner = nullptr;
    {
        const OpenFile old(OpenShared(from, READ_CONTROL));
        if (!old.IsOpen() ||
            GetSecurityInfo(old.Handle(), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION, &owner, nullptr,
                            &list, nullptr, descriptor.Address()) != ERROR_SUCCESS)
            return;
    }
    // The control bits stand at the same place in every form of a descriptor.
    const SECURITY_DESCRIPTOR_CONTROL control =
        static_cast<const SECURITY_DESCRIPTOR*>(descriptor.Get())->Control;
    if (owner) SetOn(to, WRITE_OWNER, OWNER_SECURITY_INFORMATION, owner, nullptr);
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
        SetOn(to, WRITE_DAC, DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
              nullptr, explicitList);
        return;
    }
    // Exactly these entries: the file's own call sets them as they stand.
    SECURITY_DESCRIPTOR exact;
    InitializeSecurityDescriptor(&exact, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&exact, TRUE, explicitList, FALSE);
    exact.Control |= SE_DACL_PROTECTED;
    SetFileSecurityW(to.c_str(), DACL_SECURITY_INFORMATION, &exact);
}

}  // namespace platform
