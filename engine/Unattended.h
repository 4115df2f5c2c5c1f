#pragma once
#include <windows.h>

#include "engine/CommandLine.h"
#include "engine/ExitCodes.h"
#include "engine/Update.h"
#include "engine/UpdateInteraction.h"
#include "platform/FunctionRef.h"

// Readies the process for a run with nobody at the screen, before anything else: the system
// shows no box for a drive without a medium nor for a crash, and a crash, or an error that
// reaches the C++ runtime's end, ends the program with kExitUnexpected, not with its box.
void PrepareUnattendedProcess();

int ExitCodeOf(const UpdateResult& result);

// The exit code of the update that run runs: of its result, or of the error it raised, which
// the update has logged.
int ExitCodeOfRun(platform::FunctionRef<UpdateResult()> run);

// The update with nobody at the screen: no window of any kind. A copy that fails because its
// target is held is tried again for a while, since a program that is closing may let go; then
// it is passed over, or waits for the next start of Windows where it may, as is at once a copy
// that fails for another reason.
class SilentInteraction final : public UpdateInteraction {
public:
    explicit SilentInteraction(DWORD retryForMs = 5000, DWORD pauseMs = 250)
        : retryForMs_(retryForMs), pauseMs_(pauseMs) {}

    void SetStatusText(const std::string&) override {}
    void ShowStatus() override {}
    void CloseStatus() override {}
    void AskForFolder() override {}
    void ReportNoFolderGiven() override {}
    void ReportNoProductIn(const std::string&) override {}
    void ReportDevicePath(const std::string&) override {}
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
// folder, the log where /LOG= says. Gives the exit code; an error the update does not expect
// gives kExitUnexpected.
int RunUnattended(const CommandLine& options);
