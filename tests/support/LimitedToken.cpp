#include "tests/support/LimitedToken.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/AnsiText.h"
#include "tests/support/Processes.h"

namespace limitedtoken {
namespace {

using ansitext::Wide;

// Null when the test's token has no linked one, as when it is not a split administrator's token.
HANDLE LimitedPrimaryToken() {
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &own)) return nullptr;
    TOKEN_LINKED_TOKEN linked = {};
    DWORD size = 0;
    const BOOL got = GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size);
    CloseHandle(own);
    if (!got) return nullptr;
    // Starting a process takes a primary token, so the linked one is duplicated as that type. It
    // stays null if the duplication fails.
    HANDLE primary = nullptr;
    DuplicateTokenEx(linked.LinkedToken, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation,
                     TokenPrimary, &primary);
    CloseHandle(linked.LinkedToken);
    return primary;
}

// Owns the token from here on and closes it whether or not the start succeeds, so callers must not
// use it again.
bool StartWith(HANDLE token, const std::string& program, const std::string& commandLine,
               const std::string& folder, PROCESS_INFORMATION& started) {
    if (!token) {
        ADD_FAILURE() << "no token to start " << program << ": error " << GetLastError();
        return false;
    }
    // A writable copy, because CreateProcessAsUserW may change the command line in place.
    std::wstring line = Wide(commandLine);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    const BOOL ok = testprocesses::StartDespiteWineStartFailures([&] {
        return CreateProcessAsUserW(token, Wide(program).c_str(), &line[0], nullptr, nullptr, FALSE,
                                    0, nullptr, Wide(folder).c_str(), &startup, &started);
    });
    // Read before CloseHandle, which may overwrite the last error.
    const DWORD error = GetLastError();
    CloseHandle(token);
    if (!ok) ADD_FAILURE() << "cannot start " << program << " limited: error " << error;
    return ok != FALSE;
}

// The test's own token with those groups made deny-only.
HANDLE GroupsDeniedToken(TOKEN_TYPE type, const std::vector<WELL_KNOWN_SID_TYPE>& groups) {
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &own)) return nullptr;
    std::vector<std::vector<BYTE>> sids;
    std::vector<SID_AND_ATTRIBUTES> denied;
    for (WELL_KNOWN_SID_TYPE group : groups) {
        sids.emplace_back(SECURITY_MAX_SID_SIZE);
        DWORD size = SECURITY_MAX_SID_SIZE;
        CreateWellKnownSid(group, nullptr, sids.back().data(), &size);
    }
    for (std::vector<BYTE>& sid : sids) denied.push_back({sid.data(), 0});
    HANDLE restricted = nullptr;
    if (!CreateRestrictedToken(own, 0, static_cast<DWORD>(denied.size()), denied.data(), 0, nullptr,
                               0, nullptr, &restricted))
        restricted = nullptr;
    CloseHandle(own);
    if (!restricted || type == TokenPrimary) return restricted;
    HANDLE impersonation = nullptr;
    if (!DuplicateToken(restricted, SecurityIdentification, &impersonation))
        impersonation = nullptr;
    CloseHandle(restricted);
    return impersonation;
}

}  // namespace

bool Start(const std::string& program, const std::string& commandLine, const std::string& folder,
           PROCESS_INFORMATION& started) {
    return StartWith(LimitedPrimaryToken(), program, commandLine, folder, started);
}

HANDLE AdministratorsDeniedToken(TOKEN_TYPE type) {
    return GroupsDeniedToken(type, {WinBuiltinAdministratorsSid});
}

bool StartWithAdministratorsDenied(const std::string& program, const std::string& commandLine,
                                   const std::string& folder, PROCESS_INFORMATION& started) {
    return StartWith(AdministratorsDeniedToken(TokenPrimary), program, commandLine, folder,
                     started);
}

bool StartWithEveryoneDenied(const std::string& program, const std::string& commandLine,
                             const std::string& folder, PROCESS_INFORMATION& started) {
    const HANDLE token = GroupsDeniedToken(
        TokenPrimary, {WinBuiltinAdministratorsSid, WinWorldSid, WinAuthenticatedUserSid});
    return StartWith(token, program, commandLine, folder, started);
}

std::string OwnElevationType() {
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own)) return "unknown";
    // This value stays, and gives "default", when the query below fails.
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    DWORD size = 0;
    GetTokenInformation(own, TokenElevationType, &type, sizeof type, &size);
    CloseHandle(own);
    return type == TokenElevationTypeFull      ? "full"
           : type == TokenElevationTypeLimited ? "limited"
                                               : "default";
}

}  // namespace limitedtoken
