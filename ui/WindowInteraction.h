#pragma once
#include "engine/UpdateInteraction.h"

// The update procedure's view of the windows: the status window, the folder-entry window, the
// completion dialog and the main window.
class WindowInteraction final : public UpdateInteraction {
public:
    void SetStatusText(const std::string& text) override;
    void ShowStatus() override;
    void CloseStatus() override;
    void AskForFolder() override;
    void ReportNoFolderGiven() override;
    int ConfirmLaunch() override;
    bool Ending() override;
    HWND MainWindow() override;
};
