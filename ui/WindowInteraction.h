#pragma once
#include "engine/UpdateInteraction.h"

// The update procedure's view of the windows: the status window, the folder-entry window, the
// completion dialog and the main window.
// While it lives the update is at work: the wait cursor shows except where a window waits for
// the user.
class WindowInteraction final : public UpdateInteraction {
public:
    WindowInteraction();
    ~WindowInteraction();
    WindowInteraction(const WindowInteraction&) = delete;
    WindowInteraction& operator=(const WindowInteraction&) = delete;

    void SetStatusText(const std::string& text) override;
    void ShowStatus() override;
    void ShowSearchProgress(const std::wstring& folder, unsigned walked) override;
    void CloseStatus() override;
    void AskForFolder() override;
    void ReportNoFolderGiven() override;
    void ReportNoProductIn(const std::string& folder) override;
    void ReportRestartPending() override;
    void ReportAlreadyRunning() override;
    void ReportNoExclusion() override;
    void ReportDevicePath(const std::string& folder) override;
    void ReportNotTheUpdatesFiles(const std::string& file) override;
    int ConfirmLaunch() override;
    bool Ending() override;
    void WhenSessionEnds(platform::FunctionRef<void()> stop) override;
    HWND MainWindow() override;
    CopyAnswer CopyFailed(const CopyFailure& failure) override;
    void LaunchFailed(const std::string& program, int code) override;
    void LookAtQueue() override;
};
