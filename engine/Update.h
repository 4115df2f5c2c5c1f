#pragma once
#include <optional>
#include <string>

#include "engine/UpdateInteraction.h"

class HeldSources;
class MachineWideSteps;

// The name by which runs of the update know of each other, in every session.
constexpr const char kRunningMutexName[] = "Global\\SkorelSystemsUpdateRunning";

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
    // This process may have the system replace a held file at the next start of Windows.
    bool mayScheduleRestart = false;
    // A bound program's update files, held and checked before the first copy, which reads
    // them through these. None: each copy opens its source by name.
    HeldSources* sources = nullptr;
};

enum class UpdateEnd {
    Done,            // every step run (a copy may have been passed over)
    NoInstallation,  // unattended, no drive holds the product: nothing changed
    NoFolderGiven,   // the folder entry left blank: nothing changed
    Stopped,         // the program is ending: stopped before a step
    AlreadyRunning,  // another update runs: nothing changed, no log written
    NoExclusion,     // whether another update runs cannot be told: nothing changed
    // A file of the update's folder is not the one bound into the program (missing,
    // unreadable, another size or digest): nothing written or recorded.
    NotTheUpdatesFiles,
};

struct UpdateResult {
    UpdateEnd end = UpdateEnd::Done;
    int copiesPassedOver = 0;
    // Files wait for the next start of Windows to take their names.
    bool restartPending = false;
};

// The whole update, while no other runs (else it ends with AlreadyRunning and writes no log):
// locates the installation (or asks for it), copies the update's files,
// records the installation folder and, once the user confirms, starts the product.
// A registry failure raises platform::RegistryError and ends the update at that point. A blank
// folder entry ends it before anything is changed, and so does the program's ending before
// any step that has not begun. A program with the update's files bound into it checks them
// before the first write: any file not the one bound ends it before anything is changed.
UpdateResult RunUpdate(UpdateInteraction& ui, const UpdateRequest& request = UpdateRequest());
