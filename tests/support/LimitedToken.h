#pragma once
#include <windows.h>

#include <string>

// Programs started as UAC starts an administrator's programs: with the limited token linked to
// the test's own full one. Such a program sees itself as not elevated, and so does every
// program it starts, even with the verb "runas".
namespace limitedtoken {

// Starts the command line with the limited token, in the folder given; false when it did not
// start (the test has failed then).
bool Start(const std::string& program, const std::string& commandLine, const std::string& folder,
           PROCESS_INFORMATION& started);

// The test's own token with the administrators' group made deny-only, as a standard user's
// token is: Wine's AccessCheck then denies what only administrators may do. TokenPrimary to
// start a program with, TokenImpersonation for AccessCheck; the caller closes it.
HANDLE AdministratorsDeniedToken(TOKEN_TYPE type);

// Starts the command line with that token; false when it did not start (the test has failed).
bool StartWithAdministratorsDenied(const std::string& program, const std::string& commandLine,
                                   const std::string& folder, PROCESS_INFORMATION& started);

// The same with Everyone and the authenticated users made deny-only too: a copy of its own
// token that any program may make and run with, and for which an access check answers that
// a folder everyone may change is closed to it.
bool StartWithEveryoneDenied(const std::string& program, const std::string& commandLine,
                             const std::string& folder, PROCESS_INFORMATION& started);

// "full", "limited" or "default": the elevation type of this process's token.
std::string OwnElevationType();

}  // namespace limitedtoken
