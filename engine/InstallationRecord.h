#pragma once
#include <string>

// The current user's desktop folder as the registry records it, or an empty text; read wide and
// given as the 8-bit functions can open it.
std::string ReadDesktopFolder();

// Records the installation folder in the registry.
void SaveInstallPath(const std::string& folder);
