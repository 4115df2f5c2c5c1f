#pragma once
#include <windows.h>

#include <string>

#include "platform/FileHolders.h"
#include "platform/FunctionRef.h"

// A copy step that failed: its source in the update's folder, its target as the update built
// it (or the file in its way) and the system's error code; for a held target, the programs
// that hold it, where the system can tell, and whether its replacement may wait for the next
// start of Windows.
struct CopyFailure {
    std::string source;
    std::string target;
    DWORD error;
    platform::FileHolders holders;
    bool restartOffered = false;
};

// The error of a copy that has no folder to go to: the desktop folder is not recorded. Marked
// as the program's own, apart from the system's codes.
constexpr DWORD kDesktopFolderUnknown = 0x20000000 | 1;
// A junction, a symbolic link or a mount point stands on the target's path, and the process
// that writes has more rights than those who may have put it there: nothing is written through
// it.
constexpr DWORD kLinkOnThePath = 0x20000000 | 2;
// A folder stands where the file goes.
constexpr DWORD kFolderInTheWay = 0x20000000 | 3;

// AtRestart: the file is replaced at the next start of Windows, with the installation's other
// files when it is one of them.
enum class CopyAnswer { Retry, Skip, AtRestart };

// What the update procedure asks of the windows. The user interface provides it; the
// procedure knows nothing else of the windows.
class UpdateInteraction {
public:
    // Shows the text in the status window and repaints that window at once, so the text is on
    // screen before the blocking step that follows.
    virtual void SetStatusText(const std::string& text) = 0;
    // Makes the status window visible and brings it to the front, not modal.
    virtual void ShowStatus() = 0;
    // Shows, beneath the status text, the folder the search walks and the number of folders
    // walked so far; called at most about ten times a second while the search runs. The first
    // status text after the search takes it away.
    virtual void ShowSearchProgress(const std::wstring& /*folder*/, unsigned /*walked*/) {}
    // Hides the status window; it keeps its text.
    virtual void CloseStatus() = 0;
    // Asks for the installation folder modally; afterwards InstallPath holds the typed text.
    virtual void AskForFolder() = 0;
    // Tells the user that no folder was given and that nothing was changed.
    virtual void ReportNoFolderGiven() = 0;
    // Tells the user that the folder given holds no product and that nothing was changed.
    virtual void ReportNoProductIn(const std::string& folder) = 0;
    // Tells the user that the update completes when Windows starts again.
    virtual void ReportRestartPending() {}
    // Tells the user that another update runs: this one changes nothing.
    virtual void ReportAlreadyRunning() {}
    // Tells the user that whether another update runs cannot be told, so this one does not run
    // (the log says why).
    virtual void ReportNoExclusion() {}
    // A file of the update's folder is not the one the program was made with (missing,
    // unreadable, another size or digest): the update ended, nothing changed. The file's path.
    virtual void ReportNotTheUpdatesFiles(const std::string& /*file*/) {}
    // A device path (\\.\ or \\?\) was typed for the folder: the update ended, nothing
    // changed.
    virtual void ReportDevicePath(const std::string& folder) = 0;
    // Shows the completion dialog modally: 1 for OK, 2 for Cancel.
    virtual int ConfirmLaunch() = 0;
    // True once the program is ending; the update then stops before its next step.
    virtual bool Ending() = 0;
    // What to do when the session ends while the update runs, before the system may end the
    // process: runs in the message handler that tells the end. An empty one: nothing more.
    // Where no window can be told of it, the update does not hear of it.
    virtual void WhenSessionEnds(platform::FunctionRef<void()> /*stop*/) {}
    // The main window, owner of the product's launch.
    virtual HWND MainWindow() = 0;
    // Tells the user that a copy failed and why, and asks whether to run it again.
    virtual CopyAnswer CopyFailed(const CopyFailure& failure) = 0;
    // Tells the user that the product did not start: its program file and what the launch
    // returned (32 or less).
    virtual void LaunchFailed(const std::string& program, int code) = 0;
    // Called at least every 100 ms while the update searches and copies: lets the system see
    // that the program is alive, without taking any input from its queue.
    virtual void LookAtQueue() = 0;

protected:
    ~UpdateInteraction() = default;
};
