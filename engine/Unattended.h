#pragma once
#include <windows.h>

#include "engine/CommandLine.h"
#include "engine/Update.h"
#include "engine/UpdateInteraction.h"

// What the program's exit code reports.
enum ExitCode : int {
    kExitDone = 0,            // every step done
    kExitNoInstallation = 1,  // no drive holds the product and no folder was given
    kExitCopiesFailed = 2,    // one or more copies passed over; the rest done, the record written
    kExitRegistryFailed = 3,  // a registry step failed; the steps after it not run
    kExitBadCommandLine = 4,  // nothing done
};

int ExitCodeOf(const UpdateResult& result);

// The update with nobody at the screen: no window of any kind. A copy that fails because its
// target is held is tried again for a while, since a program that is closing may let go; then
// it is passed over, as is at once a copy that fails for another reason.
class SilentInteraction final : public UpdateInteraction {
public:
    explicit SilentInteraction(DWORD retryForMs = 5000, DWORD pauseMs = 250)
        : retryForMs_(retryForMs), pauseMs_(pauseMs) {}

    void SetStatusText(const std::string&) override {}
    void ShowStatus() override {}
    void CloseStatus() override {}
    void AskForFolder() override {}
    void ReportNoFolderGiven() override {}
    int ConfirmLaunch() override { return 2; }
    bool Ending() override { return false; }
    HWND MainWindow() override { return nullptr; }
    CopyAnswer CopyFailed(const CopyFailure& failure) override;
    void LaunchFailed(const std::string&, int) override {}
    void LookAtQueue() override {}

private:
    DWORD retryForMs_;
    DWORD pauseMs_;
    std::string failing_;  // the target of the copy that is being tried again
    DWORD failingSince_ = 0;
};

// The folder the program file lies in, with no backslash at its end.
std::string ProgramFolder();

// The unattended run of the command line's options: the update's files from the program's
// folder, the log where /LOG= says. Gives the exit code.
int RunUnattended(const CommandLine& options);
