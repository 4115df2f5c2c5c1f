#include "engine/boundary/WhoMayChange.h"

#include <memory>

#include "platform/OpenFile.h"
#include "platform/Security.h"

namespace {

constexpr DWORD kChangeAny = WRITE_DAC | WRITE_OWNER;
constexpr DWORD kChangeEntry = kChangeAny | FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE;
constexpr DWORD kChangeOwnFolder = kChangeAny | FILE_ADD_FILE | FILE_DELETE_CHILD;
constexpr DWORD kReplaceChild = kChangeAny | FILE_DELETE_CHILD;
// What a label that bars writing up keeps from an account of lower integrity: the file's
// generic write rights and the standard ones that change the object.
constexpr DWORD kWritingUp = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                             FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER;
constexpr DWORD kAboveEveryUser = SECURITY_MANDATORY_HIGH_RID;

bool AuthorityIs(PSID sid, BYTE authority) {
    const SID_IDENTIFIER_AUTHORITY* found = GetSidIdentifierAuthority(sid);
    for (int at = 0; at < 5; ++at)
        if (found->Value[at]) return false;
    return found->Value[5] == authority;
}

DWORD SubAuthority(PSID sid, DWORD index) {
    return index < *GetSidSubAuthorityCount(sid) ? *GetSidSubAuthority(sid, index) : MAXDWORD;
}

// The administrators, the system, and the system's own services (local service, network
// service, and every service's own account, TrustedInstaller among them).
bool IsMachineKeeper(PSID sid) {
    if (!sid || !IsValidSid(sid)) return false;
    if (IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
        IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinLocalServiceSid) ||
        IsWellKnownSid(sid, WinNetworkServiceSid))
        return true;
    return AuthorityIs(sid, 5) && SubAuthority(sid, 0) == SECURITY_SERVICE_ID_BASE_RID;
}

// S-1-3-4: the object's owner, whoever that is; present, it takes the place of the rights an
// owner has without an entry (to read and change the access list).
bool IsOwnerRights(PSID sid) { return AuthorityIs(sid, 3) && SubAuthority(sid, 0) == 4; }

// Placeholders that only an inheritable entry means anything by: no account holds them.
bool IsCreatorPlaceholder(PSID sid) {
    return IsWellKnownSid(sid, WinCreatorOwnerSid) || IsWellKnownSid(sid, WinCreatorGroupSid);
}

// Every account that logs on holds these.
bool HoldsAuthenticatedUsers(PSID sid) {
    return IsWellKnownSid(sid, WinAuthenticatedUserSid) ||
           IsWellKnownSid(sid, WinBuiltinUsersSid) ||
           (AuthorityIs(sid, 5) && SubAuthority(sid, 0) == SECURITY_NT_NON_UNIQUE);
}

DWORD Mapped(DWORD mask) {
    GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                               FILE_ALL_ACCESS};
    MapGenericMask(&mask, &mapping);
    return mask;
}

// The rights an earlier deny entry takes from those a later entry for the account grants.
struct Denied {
    DWORD toEveryone = 0;
    DWORD toAuthenticated = 0;
    std::vector<std::pair<PSID, DWORD>> toAccount;

    DWORD From(PSID sid) const {
        DWORD denied = toEveryone | (HoldsAuthenticatedUsers(sid) ? toAuthenticated : 0);
        for (const auto& entry : toAccount)
            if (EqualSid(entry.first, sid)) denied |= entry.second;
        return denied;
    }
};

// A label of high integrity or above that bars writing up.
bool BarsEveryUsersWriting(PSECURITY_DESCRIPTOR descriptor) {
    BOOL present = FALSE, defaulted = FALSE;
    ACL* labels = nullptr;
    if (!GetSecurityDescriptorSacl(descriptor, &present, &labels, &defaulted) || !present ||
        !labels)
        return false;
    for (DWORD index = 0; index < labels->AceCount; ++index) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(labels, index, reinterpret_cast<void**>(&header)) ||
            header->AceType != SYSTEM_MANDATORY_LABEL_ACE_TYPE ||
            (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        const auto* label = reinterpret_cast<SYSTEM_MANDATORY_LABEL_ACE*>(header);
        PSID level = const_cast<DWORD*>(&label->SidStart);
        return (label->Mask & SYSTEM_MANDATORY_LABEL_NO_WRITE_UP) && AuthorityIs(level, 16) &&
               SubAuthority(level, 0) >= kAboveEveryUser;
    }
    return false;
}

// Of the rights asked, those that some account other than the machine's keepers may have over
// the object. Denials are honoured only where they surely reach every such account; anything
// the list does not make plain counts as granted. nullopt when the descriptor cannot be read.
std::optional<DWORD> OthersRights(PSECURITY_DESCRIPTOR descriptor, DWORD asked) {
    if (!descriptor) return std::nullopt;
    PSID owner = nullptr;
    BOOL ownerDefaulted = FALSE, present = FALSE, defaulted = FALSE;
    ACL* list = nullptr;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &ownerDefaulted) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted))
        return std::nullopt;
    // No list at all: everyone may do everything.
    if (!present || !list) return asked;
    const bool ownerIsOther = owner && !IsMachineKeeper(owner);
    bool ownerRightsListed = false;
    DWORD granted = 0;
    Denied denied;
    for (DWORD index = 0; index < list->AceCount; ++index) {
        ACE_HEADER* header = nullptr;
        if (!GetAce(list, index, reinterpret_cast<void**>(&header))) return std::nullopt;
        if (header->AceFlags & INHERIT_ONLY_ACE) continue;
        const BYTE type = header->AceType;
        if (type == ACCESS_ALLOWED_OBJECT_ACE_TYPE ||
            type == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE) {
            granted |= Mapped(reinterpret_cast<ACCESS_ALLOWED_OBJECT_ACE*>(header)->Mask);
            continue;
        }
        if (type != ACCESS_ALLOWED_ACE_TYPE && type != ACCESS_ALLOWED_CALLBACK_ACE_TYPE &&
            type != ACCESS_DENIED_ACE_TYPE)
            continue;
        const auto* entry = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        PSID sid = const_cast<DWORD*>(&entry->SidStart);
        const DWORD mask = Mapped(entry->Mask);
        if (type == ACCESS_DENIED_ACE_TYPE) {
            if (IsWellKnownSid(sid, WinWorldSid))
                denied.toEveryone |= mask;
            else if (IsWellKnownSid(sid, WinAuthenticatedUserSid))
                denied.toAuthenticated |= mask;
            else
                denied.toAccount.emplace_back(sid, mask);
            continue;
        }
        if (IsOwnerRights(sid)) {
            ownerRightsListed = true;
            if (ownerIsOther) granted |= mask & ~denied.From(owner);
            continue;
        }
        if (IsMachineKeeper(sid) || IsCreatorPlaceholder(sid)) continue;
        granted |= mask & ~denied.From(sid);
    }
    if (ownerIsOther && !ownerRightsListed) granted |= WRITE_DAC & ~denied.From(owner);
    if (BarsEveryUsersWriting(descriptor)) granted &= ~kWritingUp;
    return granted & asked;
}

}  // namespace

std::optional<bool> OthersMayChange(const std::vector<PSECURITY_DESCRIPTOR>& folders,
                                    PSECURITY_DESCRIPTOR entry) {
    if (folders.empty()) return std::nullopt;
    for (size_t at = 0; at < folders.size(); ++at) {
        const bool own = at + 1 == folders.size();
        // The root is never replaced; every folder under it could be, by itself or through
        // the folder that holds it.
        DWORD rights = own ? kChangeOwnFolder : kReplaceChild;
        if (at > 0) rights |= DELETE;
        const std::optional<DWORD> granted = OthersRights(folders[at], rights);
        if (!granted || *granted) return granted ? std::optional<bool>(true) : std::nullopt;
    }
    if (!entry) return false;
    const std::optional<DWORD> granted = OthersRights(entry, kChangeEntry);
    if (!granted) return std::nullopt;
    return *granted != 0;
}

std::optional<bool> OthersMayChangeEntry(const HeldFolder& folder, const std::wstring& name) {
    std::vector<std::unique_ptr<platform::SecurityOfHandle>> held;
    std::vector<PSECURITY_DESCRIPTOR> folders;
    for (HANDLE handle : folder.Folders()) {
        held.push_back(std::make_unique<platform::SecurityOfHandle>(handle));
        if (!held.back()->Get()) return std::nullopt;
        folders.push_back(held.back()->Get());
    }
    switch (folder.KindOf(name)) {
        case EntryKind::Missing:
            return OthersMayChange(folders, nullptr);
        case EntryKind::File:
            break;
        default:
            return std::nullopt;
    }
    const platform::OpenFile entry(folder.OpenPlainFile(
        name, READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
    if (!entry.IsOpen()) return std::nullopt;
    const platform::SecurityOfHandle security(entry.Handle());
    return OthersMayChange(folders, security.Get());
}
