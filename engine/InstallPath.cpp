/*
 * Defines the installation folder the update's steps share, and tests a path's first four
 * characters.
 */
#include "engine/InstallPath.h"

std::string InstallPath;

bool IsDevicePath(const std::string& folder) {
    const auto slash = [&](size_t at) { return folder[at] == '\\' || folder[at] == '/'; };
    return folder.size() >= 4 && slash(0) && slash(1) && (folder[2] == '.' || folder[2] == '?') &&
           slash(3);
}
