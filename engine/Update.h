#pragma once
#include <string>

#include "engine/UpdateInteraction.h"

// The whole update: locates the installation (or asks for it), copies the update's files,
// records the installation folder and, once the user confirms, starts the product.
// A registry failure raises platform::RegistryError and ends the update at that point. A blank
// folder entry ends it before anything is changed, and so does the program's ending before
// any step that has not begun.
void RunUpdate(UpdateInteraction& ui);

// The current user's desktop folder as the registry records it, or an empty text.
std::string ReadDesktopFolder();

// Records the installation folder in the registry.
void SaveInstallPath(const std::string& folder);
