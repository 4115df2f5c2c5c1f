/*
 * Chooses the launcher's folder, starting from the desktop the registry records. In an unattended
 * run that desktop is first tested, and the reason it fails both sends the choice to the common
 * desktop and goes into the log. An attended run skips the tests, so a recorded desktop is
 * returned even if it is missing.
 */
#include "engine/LauncherFolder.h"

#include <shlobj.h>
#include <windows.h>

#include "engine/InstallationRecord.h"
#include "platform/SystemDllsOnDemand.h"

namespace {

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The system's own accounts keep their profiles in the Windows folder (systemprofile,
// ServiceProfiles); no person's desktop lies there.
bool IsInWindowsFolder(const std::string& path) {
    char windows[MAX_PATH + 1] = "";
    const UINT length = GetSystemWindowsDirectoryA(windows, sizeof windows);
    // A path no longer than the Windows folder cannot lie inside it; past this check path[length]
    // is a valid character.
    if (length == 0 || length > MAX_PATH || path.size() <= length) return false;
    // The prefix must end at a folder boundary: with C:\Windows (length 10), C:\Windows.old\x has
    // '.' at index 10 and is outside.
    if (windows[length - 1] != '\\' && path[length] != '\\') return false;
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.data(), static_cast<int>(length),
                          windows, static_cast<int>(length)) == CSTR_EQUAL;
}

// Why the run's own desktop is not for the launcher, or nullptr when it is.
const char* WhyNotForTheLauncher(const std::string& desktop) {
    // The profile test precedes the existence test, so a system desktop that is also missing is
    // logged as the system profile's.
    if (desktop.empty()) return "not recorded";
    if (IsInWindowsFolder(desktop)) return "the system profile's";
    if (!IsFolder(desktop)) return "missing";
    return nullptr;
}

std::string CommonDesktopFolder() {
    char folder[MAX_PATH + 1] = "";
    // S_FALSE, given for a folder that does not exist, counts as failure too.
    if (platform::CallSHGetFolderPathA(nullptr, CSIDL_COMMON_DESKTOPDIRECTORY, nullptr,
                                       SHGFP_TYPE_CURRENT, folder) != S_OK)
        return std::string();
    return folder;
}

}  // namespace

std::optional<std::string> LauncherFolder(RunLog& log, bool unattended) {
    std::string desktop;
    try {
        desktop = ReadDesktopFolder();
    } catch (const std::exception& error) {
        log.Line({"reading the desktop folder failed: ", error.what()});
        throw;
    }
    log.Line({"desktop folder ", QuotedPath(desktop)});
    const char* why = unattended ? WhyNotForTheLauncher(desktop) : nullptr;
    if (!why) {
        // Reached with an empty desktop only when attended; unattended, emptiness already gave a
        // reason.
        if (!desktop.empty()) return desktop;
        log.Line({"no desktop folder recorded"});
        return std::nullopt;
    }
    const std::string common = CommonDesktopFolder();
    if (common.empty()) {
        log.Line({"the desktop folder is ", why, ", and no common desktop is to be had"});
        return std::nullopt;
    }
    log.Line({"the desktop folder is ", why, ": the launcher goes on the common desktop ",
              QuotedPath(common)});
    return common;
}
