/*
 * Reads the desktop folder from the current user's registry keys and writes the installation
 * folder under the current hardware profile's.
 */
#include "engine/InstallationRecord.h"

#include <windows.h>

#include "platform/AnsiPath.h"
#include "platform/Registry.h"

namespace {

const char kShellFoldersKey[] =
    "\\software\\microsoft\\windows\\currentversion\\explorer\\shell folders";
const char kDesktopValue[] = "desktop";
const char kInstallationKey[] = "\\software\\skorel systems\\skorel";
const char kInstallPathValue[] = "path";

}  // namespace

std::string ReadDesktopFolder() {
    return platform::AnsiPathOrLossy(
        platform::RegistryKey(HKEY_CURRENT_USER, kShellFoldersKey).ReadString(kDesktopValue));
}

// HKEY_CURRENT_CONFIG belongs to the machine, so the write needs an administrator's rights;
// MachineWideSteps::Record serves a process without them.
void SaveInstallPath(const std::string& folder) {
    platform::RegistryKey(HKEY_CURRENT_CONFIG, kInstallationKey)
        .WriteString(kInstallPathValue, folder);
}
