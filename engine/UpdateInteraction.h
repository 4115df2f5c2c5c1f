#pragma once
#include <windows.h>

#include <string>

// What the update procedure asks of the windows. The user interface provides it; the
// procedure knows nothing else of the windows.
class UpdateInteraction {
public:
    // Shows the text in the status window and repaints that window at once, so the text is on
    // screen before the blocking step that follows.
    virtual void SetStatusText(const std::string& text) = 0;
    // Makes the status window visible and brings it to the front, not modal.
    virtual void ShowStatus() = 0;
    // Hides the status window; it keeps its text.
    virtual void CloseStatus() = 0;
    // Asks for the installation folder modally; afterwards InstallPath holds the typed text.
    virtual void AskForFolder() = 0;
    // Tells the user that no folder was given and that nothing was changed.
    virtual void ReportNoFolderGiven() = 0;
    // Shows the completion dialog modally: 1 for OK, 2 for Cancel.
    virtual int ConfirmLaunch() = 0;
    // True once the program is ending; the update then stops before its next step.
    virtual bool Ending() = 0;
    // The main window, owner of the product's launch.
    virtual HWND MainWindow() = 0;

protected:
    ~UpdateInteraction() = default;
};
