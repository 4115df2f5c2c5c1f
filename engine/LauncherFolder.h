#pragma once
#include <optional>
#include <string>

#include "engine/RunLog.h"

// The folder the launcher goes into: the current user's desktop as the registry records it.
// With nobody at the screen, a desktop that is the system profile's (a run as the system's own
// account: nobody sees it, and a 32-bit program on 64-bit Windows is led from it to a folder
// that is normally missing), or one that is not recorded or does not exist, gives way to the
// common desktop of all users. None when there is no folder to be had: a target is never built
// from an empty folder. Logs which; a registry failure raises platform::RegistryError.
std::optional<std::string> LauncherFolder(RunLog& log, bool unattended);
