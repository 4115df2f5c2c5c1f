/*
 * Tells whether the process runs elevated by querying its own token.
 */
#include "platform/TokenElevation.h"

#include <windows.h>

namespace platform {

bool RunsElevated() {
    HANDLE token = nullptr;
    // Without a token the question stays open, and open counts as elevated.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return true;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    const BOOL known =
        GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
    CloseHandle(token);
    return !known || elevation.TokenIsElevated != 0;
}

}  // namespace platform
