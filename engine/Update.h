#pragma once
#include <optional>
#include <string>

#include "engine/UpdateInteraction.h"

class MachineWideSteps;

// How the update is to run; as the main window runs it unless the command line says otherwise.
struct UpdateRequest {
    // The installation folder, taken as it stands like a typed one: no search.
    std::optional<std::string> folder;
    // The folder that holds the update's files; empty: the current folder.
    std::string sourceFolder;
    // Nobody to ask: no folder question, no completion dialog, and the product is not started.
    bool unattended = false;
    // Where this process may lack the rights: who does c:\mark.ico, the record and a copy into
    // the installation that the user may not make. None: this process does every step.
    MachineWideSteps* machineWide = nullptr;
};

enum class UpdateEnd {
    Done,            // every step run (a copy may have been passed over)
    NoInstallation,  // unattended, no drive holds the product: nothing changed
    NoFolderGiven,   // the folder entry left blank: nothing changed
    Stopped,         // the program is ending: stopped before a step
};

struct UpdateResult {
    UpdateEnd end = UpdateEnd::Done;
    int copiesPassedOver = 0;
};

// The whole update: locates the installation (or asks for it), copies the update's files,
// records the installation folder and, once the user confirms, starts the product.
// A registry failure raises platform::RegistryError and ends the update at that point. A blank
// folder entry ends it before anything is changed, and so does the program's ending before
// any step that has not begun.
UpdateResult RunUpdate(UpdateInteraction& ui, const UpdateRequest& request = UpdateRequest());

// The current user's desktop folder as the registry records it, or an empty text; read wide and
// given as the 8-bit functions can open it.
std::string ReadDesktopFolder();

// Records the installation folder in the registry.
void SaveInstallPath(const std::string& folder);
