#pragma once
#include <string>

// The product's installation folder: found by the search or typed by the user, and read by
// every later step of the update. Empty at the start of every update.
extern std::string InstallPath;

// A device or raw path (\\.\..., \\?\...), which names no folder of files: never an
// installation folder, so that no target is ever written in place.
bool IsDevicePath(const std::string& folder);
